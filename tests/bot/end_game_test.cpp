// The end of a level played by the real character: climb detection meets the end slope in every
// level played to its end, the climbed ladder falls off the end slope's see-through face, the flight glides down to its aim collecting the
// diamonds it passes with no slab label over the character, and the play camera comes in before a wall but sees through the end face.
#include <gtest/gtest.h>

#include <vector>

#include "core/GameEvent.h"
#include "core/GlobalEventHolder.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/EndGameFlowManager.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/Rigidbody.h"
#include "engine/UI.h"
#include "engine/VirtualCamera.h"
#include "engine/World.h"
#include "props/CollisionLayers.h"
#include "props/EndPieceProps.h"
#include "game/GameScene.h"
#include "ladders/LadderPartPickup.h"
#include "progression/CrystalPickup.h"
#include "services/LevelOutcome.h"
#include "support/GameLevel.h"
#include "bot/LaneBot.h"
#include "services/GameAssets.h"

using engine::GameObject;
using engine::Vector3;

namespace {

struct Level : testing_support::GameLevel {
    GameObject* slope = nullptr;
    bool flying = false;
    int crystalsInFlight = 0;

    explicit Level(int level) : GameLevel(level) {
        slope = world.Find("EndSlope");
        world.assets().Get(GameAssets::kOnFly).OnRaiseEmpty.Add([this] { flying = true; });
        GlobalEventHolder::geh()->OnCrystalPickedUp.Add([this] {
            if (flying) ++crystalsInFlight;
        });
    }
    template <class Done>
    void PlayUntil(Done done, double seconds) {
        const double until = world.time() + seconds;
        while (!done() && world.time() < until) world.Step();
    }
    void Seconds(double s) {
        PlayUntil([] { return false; }, s);
    }
    std::vector<LadderPartPickup*> DroppedParts() {
        std::vector<LadderPartPickup*> parts;
        for (LadderPartPickup* p : world.FindObjectsOfType<LadderPartPickup>())
            if (p->gameObject().layer == game::CollisionLayers::DroppedPart) parts.push_back(p);
        return parts;
    }
};

}  // namespace

// The first level, steered, climbs the end slope on a long ladder and flies straight on.
TEST(EndGame, TheClimbedLadderFallsOffTheEndFaceAndTheFlightGlidesToItsAimCollectingItsDiamonds) {
    Level level(0);
    ASSERT_NE(level.slope, nullptr);
    level.Start();
    level.Steer();
    level.PlayUntil([&] { return level.flying; }, 60);
    ASSERT_TRUE(level.flying) << "the end slope was reached and climbed";
    level.LetGo();
    const float face = level.slope->transform().position().x;

    // The climbed ladder stood against the face; at the hand-over every part leaves it with the
    // push any climbed part gets at a wall, and none is left standing there a moment later.
    std::vector<LadderPartPickup*> released;
    for (LadderPartPickup* p : level.DroppedParts())
        if (std::abs(p->transform().position().x - face) < 3 && p->transform().position().y > 1) released.push_back(p);
    ASSERT_GE(released.size(), 5u) << "a ladder of parts stood on the face";
    level.Seconds(2.5);  // long enough to fall from the top of the climb
    int standing = 0;
    for (LadderPartPickup* p : released) {
        const Vector3 at = p->transform().position();
        if (std::abs(at.x - face) < 1.5f && std::abs(at.z) < 3 && at.y > 1) ++standing;
    }
    EXPECT_EQ(standing, 0) << "parts still stand against the face";

    // The glide: down the diamond path to the aim, every diamond passed on the way collected.
    auto* flow = level.player->GetComponent<EndGameFlowManager>();
    auto* spawner = level.player->GetComponent<EndGameDiamondSpawner>();
    // On the way no slab's label is drawn over the character.
    int labelsShown = 0, labelsOverTheCharacter = 0;
    level.PlayUntil(
        [&] {
            engine::Camera* cam = engine::Camera::main();
            for (game::SlabLabel* label : level.world.FindObjectsOfType<game::SlabLabel>()) {
                auto* text = label->text.lookup();
                auto* rect = label->gameObject().GetComponent<engine::RectTransform>();
                if (!cam || !text || !rect || !text->enabled()) continue;
                ++labelsShown;
                const engine::Vector2 at = rect->screenPosition();
                if (game::SlabLabel::Covers(*cam, level.player->transform().position(), at, rect->sizeDelta))
                    ++labelsOverTheCharacter;
            }
            return LevelOutcome::Current().decided();
        },
        30);
    EXPECT_GT(labelsShown, 0) << "the slabs' labels show in flight";
    EXPECT_EQ(labelsOverTheCharacter, 0);
    ASSERT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success);
    const Vector3 landed = level.player->transform().position();
    const float flight = flow->endPoint.x - flow->startPoint.x;
    ASSERT_GT(flight, 0);
    EXPECT_NEAR(landed.x, flow->endPoint.x, 0.15f * flight) << "landed near the aim";
    ASSERT_GT(spawner->diamondcount, 0);
    // Nothing steers in this flight: the diamonds its straight line passes through are taken.
    int passed = 0;
    for (CrystalPickup* c : level.world.FindObjectsOfType<CrystalPickup>(true)) {
        const Vector3 at = c->transform().position();
        if (at.x < face || at.x > landed.x - 1 || std::abs(at.z - landed.z) > 0.6f) continue;
        ++passed;
        EXPECT_TRUE(c->used) << "a diamond at x " << at.x << " was flown past";
    }
    EXPECT_GT(passed, 0);
    EXPECT_GE(level.crystalsInFlight, passed) << "each diamond collected counts";
}

// A wall between the character and the play camera pulls the camera in before it; the end
// slope's see-through face does not.
TEST(EndGame, AWallBetweenTheCharacterAndThePlayCameraPullsItInButTheEndFaceDoesNot) {
    struct Case {
        int layer;
        bool pullsIn;
    };
    for (const Case c : {Case{game::CollisionLayers::Climbable, true}, Case{game::CollisionLayers::SeeThroughFace, false}}) {
        SCOPED_TRACE(c.layer);
        Level level(0);
        GameObject* play = level.world.FindWithTag("CMV_PlayCam");
        ASSERT_NE(play, nullptr);
        auto* vcam = play->GetComponent<engine::VirtualCamera>();
        engine::Camera* main = engine::Camera::main();
        ASSERT_TRUE(vcam && main && vcam->Follow());
        level.Seconds(0.5);
        const Vector3 target = vcam->Follow()->position();
        const Vector3 placed = vcam->transform().position();
        ASSERT_LT(placed.x, target.x - 2) << "the camera follows from behind";

        // A wall across the track half-way between them.
        GameObject& wall = level.world.CreateObject("Wall");
        wall.layer = c.layer;
        const float wallX = (placed.x + target.x) * 0.5f;
        wall.transform().position({wallX, target.y, target.z});
        wall.AddComponent<engine::BoxCollider>().size({0.5f, 40, 12});
        level.world.StepFrames(2);
        const Vector3 seen = main->transform().position();
        if (c.pullsIn) {
            EXPECT_GT(seen.x, wallX + 0.25f) << "the camera sits before the wall, on the character's side";
            EXPECT_LT(engine::math::Distance(seen, target), engine::math::Distance(placed, target));
        } else {
            EXPECT_NEAR(engine::math::Distance(seen, vcam->transform().position()), 0, 1e-3) << "seen through";
        }
    }
}

// Every level played to its end meets the end slope through climb detection: the end-climb event
// is raised once, and the first slab blips with it, whatever chunk came last (a bridge, a wall,
// a bonus field).
TEST(EndGame, ClimbDetectionMeetsTheEndSlopeOnceInEveryLevelPlayedToItsEnd) {
    for (const int number : {0, 2, 5, 9, 19}) {
        SCOPED_TRACE(number);
        Level level(number);
        int endClimbs = 0, multiplierEvents = 0;
        GlobalEventHolder::geh()->OnEndClimbReached.Add([&] { ++endClimbs; });
        GlobalEventHolder::geh()->OnMultiplierReached.Add([&](int) { ++multiplierEvents; });
        level.Start();
        auto bot = game::LaneBot::Attach(level.world, engine::TouchInput::For(level.world));
        level.PlayUntil([] { return LevelOutcome::Current().decided(); }, 240);
        bot.reset();
        ASSERT_EQ(LevelOutcome::Current().kind, LevelOutcomeKind::Success) << "the lanes bot wins it";
        EXPECT_EQ(endClimbs, 1);
        EXPECT_EQ(multiplierEvents, 1) << "the row heard of the end climb";
    }
}
