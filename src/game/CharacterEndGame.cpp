#include "game/CharacterEndGame.h"

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "endgame/DiamondFollower.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameFlowManager.h"
#include "engine/World.h"
#include "game/CollisionLayers.h"
#include "game/EndPieceProps.h"
#include "game/SceneServices.h"
#include "services/StateDriver.h"

namespace game {

void AddEndGame(engine::GameObject& character, const Tuning& tuning) {
    engine::World& w = character.world();
    auto& assets = w.assets();
    const FlightTuning& t = tuning.flight;
    const EndRowNumbers row = EndRowNumbersOf(w.Singleton<GameSetup>().content);

    auto& flow = character.AddComponent<EndGameFlowManager>();
    flow.endGame = &assets.Get<State_Scriptable>("EndGame");
    flow.achievedHeight = &assets.Get<DataSystem::FloatValue>("achievedHeight");
    flow.maxGoalHeight = t.maxGoalHeight;
    flow.requestedDistance = &assets.Get<DataSystem::FloatValue>("requestedDistance");
    flow.multipliers = row.values;
    flow.reachedMultiplier = &assets.Get<DataSystem::IntValue>("reachedMultiplier");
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
}

}  // namespace game
