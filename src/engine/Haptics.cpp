/*
 * Keeps the backend as a singleton of the current world and forwards presets to it.
 */
#include "engine/Haptics.h"

#include "engine/World.h"

namespace engine {

namespace {
struct HapticsOutput {
    std::unique_ptr<HapticsBackend> backend;
};
}  // namespace

void HapticsRecorder::Play(HapticTypes preset) {
    // The recorder also works with no current world; the entry then gets time 0.
    World* w = World::CurrentOrNull();
    played.push_back({preset, w ? w->time() : 0.0});
}

void Haptics::Play(HapticTypes preset) {
    if (HapticsBackend* b = backend()) b->Play(preset);
}
HapticsBackend* Haptics::backend() { return World::Current().Singleton<HapticsOutput>().backend.get(); }
void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    World::Current().Singleton<HapticsOutput>().backend = std::move(backend);
}

}  // namespace engine
