#pragma once
// Every shared asset of the game, named once with its type: the values, events, states and scene
// handlers that the scene wires together and that tests, the bot and the commands read. Call
// sites write `assets.Get(GameAssets::kMainScore)`; a misspelt constant does not compile, and a
// string that slips past this list is logged by the store once the world is set up.
//
// Kept here, the lowest folder that every user may include, and kept light: the types are only
// declared, so naming an asset costs no include of its type. Assets that builders make when
// first needed (the props' materials, the synthesised clips, the animator controllers, the
// upgrades' curves) are named where they are made.
//
// The names are the records' names in every player's save document (see game/SaveAssets):
// never rename one that is saved.
#include "engine/Assets.h"

namespace DataSystem {
class IntValue;
class BoolValue;
class FloatValue;
class Vector3Value;
class GameEvent;
}  // namespace DataSystem
class State_Scriptable;
class SceneHandler_Scriptable;

namespace GameAssets {

template <class T>
using Name = engine::AssetName<T>;

// ---- Progress, kept in the save.
inline constexpr Name<DataSystem::IntValue> kPlayerLevel{"playerLevel"};
inline constexpr Name<DataSystem::IntValue> kLevelSeed{"levelSeed"};
inline constexpr Name<DataSystem::IntValue> kLastBonusLoaded{"lastBonusLoaded"};
inline constexpr Name<DataSystem::IntValue> kMainScore{"mainScore"};  // the crystals, the upgrades' currency
inline constexpr Name<DataSystem::IntValue> kCurrency{"currency"};
inline constexpr Name<DataSystem::IntValue> kLastColor{"lastColor"};
inline constexpr Name<DataSystem::BoolValue> kSoundON{"soundON"};
inline constexpr Name<DataSystem::IntValue> kStartingPartsLevel{"startingPartsLevel"};
inline constexpr Name<DataSystem::IntValue> kLevelIncomeLevel{"levelIncomeLevel"};

// ---- The level under way.
inline constexpr Name<DataSystem::IntValue> kStartedLevel{"startedLevel"};
inline constexpr Name<DataSystem::BoolValue> kBonusLoaded{"bonusLoaded"};
inline constexpr Name<DataSystem::BoolValue> kGameOver{"GameOver"};
inline constexpr Name<DataSystem::IntValue> kInGameScore{"inGameScore"};
inline constexpr Name<DataSystem::IntValue> kStartingParts{"startingParts"};  // the starting-parts upgrade's effect
inline constexpr Name<DataSystem::IntValue> kLevelIncome{"levelIncome"};      // the income upgrade's effect
inline constexpr Name<DataSystem::IntValue> kLevelPay{"levelPay"};  // what the won level paid: its reward and the income

// ---- The character.
inline constexpr Name<DataSystem::BoolValue> kCrawling{"Crawling"};
inline constexpr Name<DataSystem::BoolValue> kEndGameReached{"endGameReached"};
inline constexpr Name<DataSystem::Vector3Value> kValidHitPoint{"validHitPoint"};

// ---- The end game.
inline constexpr Name<DataSystem::FloatValue> kAchievedHeight{"achievedHeight"};
inline constexpr Name<DataSystem::FloatValue> kRequestedDistance{"requestedDistance"};
inline constexpr Name<DataSystem::IntValue> kReachedMultiplier{"reachedMultiplier"};
inline constexpr Name<DataSystem::IntValue> kMaxMultiplier{"maxMultiplier"};

// ---- Events.
inline constexpr Name<DataSystem::GameEvent> kOnGameInitialized{"OnGameInitialized"};
inline constexpr Name<DataSystem::GameEvent> kOnLevelSpawned{"OnLevelSpawned"};
inline constexpr Name<DataSystem::GameEvent> kOnGameSuccess{"OnGameSuccess"};
inline constexpr Name<DataSystem::GameEvent> kOnGameFailed{"OnGameFailed"};
inline constexpr Name<DataSystem::GameEvent> kOnGameCompleted{"OnGameCompleted"};
inline constexpr Name<DataSystem::GameEvent> kOnFly{"OnFly"};
inline constexpr Name<DataSystem::GameEvent> kOnValueFlowFinished{"OnValueFlowFinished"};

// ---- The character's states, and the scene's reload.
inline constexpr Name<State_Scriptable> kRunningState{"Running"};
inline constexpr Name<State_Scriptable> kCrawlingState{"Crawling"};
inline constexpr Name<State_Scriptable> kLadderRotatingState{"LadderRotating"};
inline constexpr Name<State_Scriptable> kEndGameState{"EndGame"};
inline constexpr Name<SceneHandler_Scriptable> kSceneHandler{"SceneHandler"};

}  // namespace GameAssets
