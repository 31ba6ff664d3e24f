// The end piece in the game scene: its numbers agree from the content to the row and the flight;
// a character reaching the slope's strip starts the end game, the flight lays its diamonds, the
// first landing wins the level once and the level's score flows into the main score; a bonus
// level ends on the bonus screen.
#include <gtest/gtest.h>

#include <numeric>

#include "core/FloatValue.h"
#include "core/GameEvent.h"
#include "core/IntValue.h"
#include "core/Vector3Value.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameFlowManager.h"
#include "endgame/EndGameMultiplier.h"
#include "endgame/EndValidPointSetter.h"
#include "endgame/LevelWin.h"
#include "endgame/MultiplierSlab.h"
#include "player/ClimbableSurface.h"
#include "player/GroundCheck.h"
#include "player/MoveForward.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "props/EndPieceProps.h"
#include "game/GameScene.h"
#include "game/SceneServices.h"
#include "services/LevelOutcome.h"
#include "services/StateDriver.h"
#include "services/GameAssets.h"
#include "support/GameLevel.h"

using engine::GameObject;
using engine::Vector3;

namespace {

const game::Content& world_content(engine::World& w) { return w.Singleton<game::GameSetup>().content; }

struct EndPieceScene : testing_support::GameLevel {
    DataSystem::IntValue& mainScore = world.assets().Get(GameAssets::kMainScore);
    DataSystem::IntValue& inGameScore = world.assets().Get(GameAssets::kInGameScore);
    DataSystem::IntValue& reachedMultiplier = world.assets().Get(GameAssets::kReachedMultiplier);
    int successes = 0;
    int flights = 0;

    explicit EndPieceScene(int level) : GameLevel({.level = level, .until = testing_support::Until::SetUp}) {
        world.assets().Get(GameAssets::kOnGameSuccess).OnRaiseEmpty.Add([this] { ++successes; });
        world.assets().Get(GameAssets::kOnFly).OnRaiseEmpty.Add([this] { ++flights; });
        Load(1);
        // The character's own kinematic body, moved by hand here: its drive and ground following
        // stay out of it.
        player->GetComponent<MoveForward>()->enabled(false);
        player->GetComponentInChildren<GroundCheck>()->enabled(false);
    }

    void MoveTo(const Vector3& p, int frames = 3) {
        player->transform().position(p);
        world.StepFrames(frames);
    }
    void Seconds(double s) {
        const double until = world.time() + s;
        while (world.time() < until) world.Step();
    }
};

}  // namespace

TEST(EndPiece, TheContentsMultipliersAndLengthsAreTheRowsAndTheFlightsNumbers) {
    EndPieceScene s(3);
    const game::Content& content = world_content(s.world);
    const game::EndRowNumbers numbers = game::EndRowNumbersOf(content);
    ASSERT_EQ(numbers.values.size(), 10u);
    EXPECT_FLOAT_EQ(numbers.distance, 300) << "the row is the longest flight, 300 long";

    auto* row = s.world.FindObjectOfType<EndGameMultiplier>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->multiplierValues, numbers.values);
    EXPECT_FLOAT_EQ(s.world.assets().Get(GameAssets::kRequestedDistance).Value, numbers.distance);
    ASSERT_EQ(row->slabWidths.size(), numbers.lengths.size());
    for (std::size_t i = 0; i < numbers.lengths.size(); ++i)
        EXPECT_NEAR(row->slabWidths[i], numbers.lengths[i], 1e-3) << "slab " << i;
    EXPECT_EQ(row->maxMultiplier->Value, numbers.maxMultiplier);

    // Each slab carries its value on its landing volume, and its label shows it.
    int i = 0;
    float x = row->transform().position().x;
    for (engine::Transform* slab : row->transform().children()) {
        auto* landing = slab->gameObject().GetComponentInChildren<MultiplierSlab>();
        ASSERT_NE(landing, nullptr);
        EXPECT_EQ(landing->SlabValue(), numbers.values[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(slab->position().x, x + numbers.lengths[static_cast<std::size_t>(i)] * 0.5f, 1e-3);
        x += numbers.lengths[static_cast<std::size_t>(i)];
        ++i;
    }

    auto* flow = s.player->GetComponent<EndGameFlowManager>();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->multipliers, numbers.values);
    EXPECT_EQ(s.player->GetComponent<EndGameDiamondSpawner>()->maxMultiplier, numbers.maxMultiplier);
}

TEST(EndPiece, ReachingTheSlopeStartsTheEndGameAndTheFirstLandingWinsOnceWithItsScoreFlowing) {
    EndPieceScene s(3);
    GameObject* slope = s.world.Find("EndSlope");
    ASSERT_NE(slope, nullptr);
    engine::Transform* strip = slope->transform().Find("EndGameStart");
    ASSERT_NE(strip, nullptr);
    auto* entry = strip->gameObject().GetComponent<EndValidPointSetter>();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->cSurface && entry->cSurface->EndGame) << "the slope is the end-game surface";
    // The climb is played by hand here, its hand-over to the end game below: the entry keeps the
    // ladder manager out of it (the whole road is the character run's story).
    entry->lm = nullptr;

    const Vector3 foot = strip->position();
    s.MoveTo({foot.x, 0, 1.5f});
    EXPECT_TRUE(entry->triggered);
    const Vector3 target = s.world.assets().Get(GameAssets::kValidHitPoint).Value;
    EXPECT_EQ(target, Vector3(slope->transform().position().x, 1000, 1.5f)) << "a climb with no reachable top";

    // The climb ends where the ladder runs out: at 12 of 20, band 5 of the ten; the ladder manager
    // then hands over to running and the end game together.
    s.world.assets().Get(GameAssets::kAchievedHeight).Value = 12;
    s.MoveTo({slope->transform().position().x - 0.6f, 12, 1.5f}, 1);
    auto& assets = s.world.assets();
    s.player->GetComponent<StateDriver>()->SetActiveState(
        {&assets.Get(GameAssets::kRunningState), &assets.Get(GameAssets::kEndGameState)});
    s.world.StepFrames(2);
    EXPECT_EQ(s.flights, 1);
    const int32_t m = game::EndRowNumbersOf(world_content(s.world)).values[5];
    EXPECT_EQ(s.reachedMultiplier.Value, m);

    s.Seconds(0.3);  // the flight begins 0.2 s after the end game
    auto* spawner = s.player->GetComponent<EndGameDiamondSpawner>();
    ASSERT_GT(spawner->diamondcount, 0);
    ASSERT_EQ(spawner->diamondPositions.size(), static_cast<std::size_t>(spawner->diamondcount));
    EXPECT_EQ(s.successes, 0);

    // Coming down onto the path's last diamond, on a slab: the diamond counts the multiplier
    // into the level's score and the slab lands the character.
    const Vector3 last = spawner->diamondPositions.back();
    ASSERT_NE(last, Vector3(0)) << "the path's end lies over the row";
    const int before = s.mainScore.Value;
    s.MoveTo(last + Vector3(0, 0.3f, 0));
    EXPECT_EQ(s.successes, 1);
    EXPECT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    EXPECT_EQ(s.inGameScore.Value, m);

    // Bouncing on over two more slabs wins nothing more.
    auto* row = s.world.FindObjectOfType<EndGameMultiplier>();
    for (int i : {8, 9}) s.MoveTo(row->transform().GetChild(i).position() + Vector3(0, 0.3f, 0));
    EXPECT_EQ(s.successes, 1);

    // One second after the win the level's score starts flowing, over one second.
    s.Seconds(2.2);
    EXPECT_EQ(s.inGameScore.Value, 0);
    EXPECT_EQ(s.mainScore.Value, before + m + 12) << "with the reward of 12 for level 3";
}

TEST(EndPiece, AContinueBeforeTheScoreHasFlowedKeepsTheLevelsScore) {
    EndPieceScene s(3);
    const int before = s.mainScore.Value;
    s.inGameScore.MyValue(7);
    s.world.assets().Get(GameAssets::kOnGameSuccess).RaiseEmpty();
    s.world.StepFrames(3);
    GameObject* end = s.world.Find("EndScreen");
    ASSERT_TRUE(end && end->activeSelf());
    // The continue press, through the input as a player gives it.
    engine::TouchInput& input = engine::TouchInput::For(s.world);
    engine::InputScript script;
    script.Tap(s.world.time() + 0.01, game::TapToStartPoint());
    script.AttachTo(input);
    s.world.StepFrames(5);
    input.driver = nullptr;
    EXPECT_EQ(s.mainScore.Value, before + 12 + 7) << "the next level's load keeps the score that had not flowed yet, after level 3's reward";
}

TEST(EndPiece, ABonusLevelEndsOnTheBonusScreen) {
    for (int level : {5, 4}) {
        SCOPED_TRACE(level);
        EndPieceScene s(level);
        const bool bonus = level == 5;
        s.Seconds(2.1);
        engine::Transform* end = s.world.Find("Canvas")->transform().Find("EndScreen");
        ASSERT_NE(end, nullptr);
        engine::Transform* success = end->Find("SuccessScreen");
        ASSERT_NE(success, nullptr);
        ASSERT_NE(success->Find("BonusEndScreen"), nullptr);
        ASSERT_NE(success->Find("RegularEndScreen"), nullptr);
        EXPECT_EQ(success->Find("BonusEndScreen")->gameObject().activeSelf(), bonus);
        EXPECT_EQ(success->Find("RegularEndScreen")->gameObject().activeSelf(), !bonus);
    }
}
