#include "app/RunTrace.h"

#include <algorithm>
#include <cmath>

#include "core/IntValue.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "game/CharacterTemplate.h"
#include "services/GameAssets.h"

namespace app {

RunTrace::~RunTrace() {
    if (file_) std::fclose(file_);
}

bool RunTrace::Open(const std::string& path, double every) {
    file_ = std::fopen(path.c_str(), "w");
    every_ = every;
    next_ = 0;
    return file_ != nullptr;
}

bool TraceIntervalIsValid(double seconds) { return std::isfinite(seconds) && seconds >= 0.001 && seconds <= 3600; }

void RunTrace::Sample(engine::World& world) {
    if (!file_ || world.time() < next_) return;
    const engine::GameObject* player = world.FindWithTag(game::kCharacterTag);
    const engine::Camera* camera = engine::Camera::main();
    if (!player || !camera) return;
    // Counted from the due time rather than from now, so a frame step that does not divide the
    // interval keeps the lines on its grid instead of drifting later.
    next_ = std::max(next_ + every_, world.time() - every_ * 0.5);
    const engine::Vector3 p = player->transform().position();
    const engine::Vector3 c = camera->transform().position();
    const auto* level = world.assets().Find(GameAssets::kPlayerLevel);
    std::fprintf(file_,
                 "{\"t\":%.3f,\"level\":%d,\"x\":%.3f,\"y\":%.3f,\"z\":%.3f,\"camera\":[%.3f,%.3f,%.3f]}\n",
                 world.time(), level ? level->Value : 0, p.x, p.y, p.z, c.x, c.y, c.z);
    std::fflush(file_);  // read while the game runs
}

}  // namespace app
