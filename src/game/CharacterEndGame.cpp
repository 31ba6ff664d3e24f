#include "game/CharacterEndGame.h"

#include <algorithm>
#include <cmath>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "endgame/DiamondFollower.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameFlowManager.h"
#include "endgame/EndGameMultiplier.h"
#include "engine/Collider.h"
#include "engine/World.h"
#include "props/CollisionLayers.h"
#include "props/EndPieceProps.h"
#include "game/SceneServices.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"

namespace game {

void FlightGlide::LateUpdate() {
    const EndGameFlowManager* f = flow.lookup();
    if (laid_ || !f || f->bandIndex < 0) return;
    laid_ = true;
    // From just behind the take-off point (the ground probe looks a little ahead) to the row's
    // top at the aim point; the row stands where the scene put it, or at the aim's height.
    const auto* row = world().FindObjectOfType<EndGameMultiplier>();
    const float rowTop = row ? row->transform().position().y : f->endPoint.y;
    const engine::Vector3 from{f->startPoint.x - 1.5f, f->startPoint.y, 0};
    const engine::Vector3 to{std::max(f->endPoint.x, from.x + 1), rowTop, 0};
    const engine::Vector3 along = to - from;
    const float length = engine::math::Magnitude(along);
    const float pitch = std::atan2(along.y, along.x) * 57.29578f;
    constexpr float kThickness = 0.2f;

    engine::GameObject& glide = world().CreateObject("FlightGlide");
    glide.layer = CollisionLayers::Ground;
    glide.transform().rotation(engine::math::Euler(0, 0, pitch));
    // The top face runs along the line; the box hangs below it.
    const engine::Vector3 down = glide.transform().up() * (-kThickness * 0.5f);
    glide.transform().position((from + to) * 0.5f + down);
    auto& box = glide.AddComponent<engine::BoxCollider>();
    box.size({length, kThickness, width});
}

void AddEndGame(engine::GameObject& character, const Tuning& tuning) {
    engine::World& w = character.world();
    auto& assets = w.assets();
    const FlightTuning& t = tuning.flight;
    const EndRowNumbers row = EndRowNumbersOf(w.Singleton<GameSetup>().content);

    auto& flow = character.AddComponent<EndGameFlowManager>();
    flow.endGame = &assets.Get(GameAssets::kEndGameState);
    flow.achievedHeight = &assets.Get(GameAssets::kAchievedHeight);
    flow.maxGoalHeight = t.maxGoalHeight;
    flow.requestedDistance = &assets.Get(GameAssets::kRequestedDistance);
    flow.multipliers = row.values;
    flow.reachedMultiplier = &assets.Get(GameAssets::kReachedMultiplier);
    // The ramp keeps its width and height and grows longer with the band reached.
    flow.minimumScale = {1, 1, t.slopeLengthLowest};
    flow.maximumScale = {1, 1, 1};
    flow.startSpeed = t.startSpeed;
    flow.endSpeed = t.endSpeed;
    flow.speedUpDuration = t.speedUpDuration;

    auto& spawner = character.AddComponent<EndGameDiamondSpawner>();
    spawner.cristalPickup = w.FindTemplate(kDiamondTemplate);
    spawner.reachedMultiplier = flow.reachedMultiplier;
    spawner.minMaxNumberOfDiamonds = {t.diamondsLowest, t.diamondsHighest};
    // The count mapping divides by maxMultiplier - 1: a row whose values are all 1 still gets 2.
    spawner.maxMultiplier = row.maxMultiplier > 1 ? row.maxMultiplier : 2;
    spawner.scale = t.diamondSpread;
    spawner.groundLayer = CollisionLayers::Mask({CollisionLayers::Ground});
    // The slabs are found by their landing volumes.
    spawner.multiplierSlabLayer = CollisionLayers::Mask({CollisionLayers::EndGameTrigger});

    character.AddComponent<DiamondFollower>();
    character.AddComponent<FlightGlide>().flow = &flow;
}

}  // namespace game
