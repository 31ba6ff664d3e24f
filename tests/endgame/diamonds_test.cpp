// The diamond path: diamonds on the ground from the take-off point to beyond the aim point, more
// for a higher multiplier; the chest brought onto the path for the highest multipliers; the
// character's height following the path.
#include <gtest/gtest.h>

#include <vector>

#include "core/IntValue.h"
#include "endgame/ChestHandler.h"
#include "endgame/DiamondFollower.h"
#include "endgame/EndGameDiamondSpawner.h"
#include "endgame/MultiplierSlab.h"
#include "endgame_world.h"
#include "progression/CrystalPickup.h"
#include "services/GameAssets.h"

using namespace DataSystem;
using endgame_test::EndGameWorld;

namespace {

// Follows the end of a level from the take-off to the chest. EndGameDiamondSpawner turns the
// reached multiplier, a start and an aim into a row of points on the ground with a diamond at
// each, DiamondFollower moves a height along such points, and ChestHandler throws out diamonds
// that collect themselves. PathWorld builds the scenery, and its Fly stores the multiplier before
// starting the spawner, which takes the number of diamonds from it. Ground, slabs and chest slab
// are on separate layers, so a query for one does not meet the others.
constexpr int kGround = 8;
constexpr int kSlabs = 9;

// The track up to x 100 at height 0, the slab row beyond it at height -5 with slab triggers on
// top, and the chest slab at x 300 under the row's mover.
struct PathWorld : EndGameWorld {
    IntValue& reachedMultiplier = world.assets().Get(GameAssets::kReachedMultiplier);
    engine::GameObject* player = nullptr;
    EndGameDiamondSpawner* spawner = nullptr;
    engine::Transform* mover = nullptr;
    engine::Transform* chest = nullptr;

    PathWorld() : EndGameWorld(endgame_test::QuarterSecondFrames()) {
        world.RegisterTemplate("Diamond", [](engine::GameObject& root) {
            root.AddComponent<engine::SphereCollider>().isTrigger(true);
            root.AddComponent<CrystalPickup>();
        });
        // Boxes are given by centre and size, so the track covers x 0 to 100 with its top at 0,
        // and the floor covers x 100 to 400 with its top at -5.
        Box("Track", {50, -0.5f, 0}, {100, 1, 8}, kGround);
        Box("RowFloor", {250, -5.5f, 0}, {300, 1, 8}, kGround);
        auto& row = world.CreateObject("Row");
        row.AddComponent<MultiplierPositioner>();
        // The slabs and the chest slab become children of this transform, so shifting it along x
        // carries the chest with it.
        mover = &row.transform();
        for (int i = 0; i < 6; ++i) {
            // Six slabs, each 50 long, with centres from 125 to 375, cover x 100 to 400 without a
            // gap. They stand on the floor at -5 and reach up to -1.
            auto& slab = Box("Slab" + std::to_string(i), {125 + 50.0f * i, -3, 0}, {50, 4, 8}, kSlabs, true);
            slab.AddComponent<MultiplierSlab>();
            slab.transform().SetParent(mover);
        }
        auto& chestSlab = Box("ChestSlab", {300, -4, 0}, {4, 2, 8}, kSlabs + 1, true);
        chestSlab.AddComponent<ChestSlab>();
        chestSlab.transform().SetParent(mover);
        chest = &chestSlab.transform();

        player = &world.CreateObject("Player");
        spawner = &player->AddComponent<EndGameDiamondSpawner>();
        spawner->cristalPickup = &world.GetTemplate("Diamond");
        spawner->reachedMultiplier = &reachedMultiplier;
        spawner->minMaxNumberOfDiamonds = {5, 25};
        spawner->maxMultiplier = 10;
        // The spawner takes layer masks, hence the shifted bits, while the boxes take plain layer
        // numbers.
        spawner->groundLayer = 1 << kGround;
        spawner->multiplierSlabLayer = 1 << kSlabs;
        player->AddComponent<DiamondFollower>();
    }

    void Fly(int multiplier, engine::Vector3 from, engine::Vector3 aim) {
        reachedMultiplier.Value = multiplier;
        spawner->InitializeSpawner(from, aim);
    }
};

}  // namespace

TEST(EndGameDiamondSpawner, TheNumberOfDiamondsGrowsWithTheMultiplier) {
    // Multipliers 1 to 10 are mapped onto 5 to 25 diamonds. For 5 that is 5 + 4 / 9 * 20 = 13.89,
    // and the fraction is dropped.
    const std::pair<int, int> cases[] = {{1, 5}, {10, 25}, {5, 13}};  // 13.89 truncated
    for (auto [multiplier, diamonds] : cases) {
        SCOPED_TRACE(multiplier);
        // Each case gets its own world, because the pickups are counted over the whole world and
        // earlier diamonds would be included.
        PathWorld s;
        s.world.Step();
        s.Fly(multiplier, {20, 3, 0}, {60, -4, 0});
        EXPECT_EQ(s.spawner->diamondcount, diamonds);
        EXPECT_EQ(s.spawner->diamondPositions.size(), static_cast<std::size_t>(diamonds));
        EXPECT_EQ(s.world.FindObjectsOfType<CrystalPickup>().size(), static_cast<std::size_t>(diamonds));
    }
}

TEST(EndGameDiamondSpawner, DiamondsLieOnTheGroundFromTwoPastTakeOffToShortOfFiftyPastTheAim) {
    PathWorld s;
    s.world.Step();
    s.Fly(1, {20, 3, 0}, {30, -4, 0});  // 5 diamonds from x 22 towards x 80, all over the track
    const auto& path = s.spawner->diamondPositions;
    ASSERT_EQ(path.size(), 5u);
    EXPECT_NEAR(path.front().x, 22, 1e-4f);
    // The path starts at 20 + 2 = 22 and aims for 30 + 50 = 80. Five diamonds split the 58 into
    // steps of 11.6, so the last one is four steps on, at 68.4, and the end point itself stays
    // empty.
    EXPECT_NEAR(path.back().x, 22 + 58 * 0.8f, 1e-3f);
    for (const auto& p : path) {
        EXPECT_NEAR(p.y, 0, 1e-3f) << "on the track's top";
        // The track reaches from z -4 to 4, so a diamond stays at least 1 away from its edge.
        EXPECT_GE(p.z, -3.0f);
        EXPECT_LE(p.z, 3.0f);
    }
}

TEST(EndGameDiamondSpawner, ADiamondOverEmptySpaceSitsAtTheOrigin) {
    PathWorld s;
    s.world.Step();
    s.Fly(1, {500, 3, 0}, {600, -4, 0});  // far beyond the row: nothing below
    // The origin serves as the mark for "no ground here". DiamondFollower does not treat such a
    // point as one to pass.
    for (const auto& p : s.spawner->diamondPositions) EXPECT_EQ(p, engine::Vector3(0));
}

TEST(EndGameDiamondSpawner, TheChestIsBroughtOntoThePathOnlyFromMultiplierEleven) {
    for (int multiplier : {10, 11}) {
        SCOPED_TRACE(multiplier);
        PathWorld s;
        // The maximum is raised so that 10 and 11 both lie inside the range and only the chest
        // rule tells them apart.
        s.spawner->maxMultiplier = 20;
        s.world.Step();
        s.Fly(multiplier, {90, 0, 0}, {150, -4, 0});
        const auto& path = s.spawner->diamondPositions;
        if (multiplier == 10) {
            EXPECT_FLOAT_EQ(s.chest->position().x, 300);
            continue;
        }
        // The first pair from diamonds 1 and 2 on that crosses into the row sets the chest down
        // where the path meets the first slab.
        std::size_t crossing = 2;
        while (crossing < path.size() && path[crossing].x < 100) ++crossing;
        // For multiplier 11 there are 15 diamonds, from x 92 in steps of 108 / 15 = 7.2. Diamond 1
        // is at 99.2 and diamond 2 at 106.4, so the chest has to land between these two.
        ASSERT_LT(crossing, path.size());
        EXPECT_GT(s.chest->position().x, path[crossing - 1].x);
        EXPECT_LT(s.chest->position().x, path[crossing].x);
        EXPECT_FLOAT_EQ(s.mover->position().y, 0) << "only x moves";
    }
}

TEST(DiamondFollower, TheCounterStepsAtMostOnePointPerCallAndNeverPastTheLast) {
    EndGameWorld s;
    auto& player = s.world.CreateObject("Player");
    auto& follower = player.AddComponent<DiamondFollower>();
    const std::vector<engine::Vector3> path = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    // The follower keeps a pointer to the list, so the vector has to outlive its use.
    follower.followPositions = &path;
    follower.counter = 3;
    player.transform().position({5.5f, 0, 0});  // past points 3 and 4
    // The player at 5.5 has passed x 4 and x 5, but one call moves the counter by one point only.
    // The second point takes a second call.
    follower.FindNextCounter();
    EXPECT_EQ(follower.counter, 4);
    follower.FindNextCounter();
    EXPECT_EQ(follower.counter, 5);
    player.transform().position({50, 0, 0});
    follower.FindNextCounter();
    EXPECT_EQ(follower.counter, 5) << "the last point is the last target";

    // Point 1 is the mark for empty space. Compared by x alone, the player at 2 would count as
    // past its 0. The next real point is at 3, which has not been reached either.
    const std::vector<engine::Vector3> gap = {{1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    follower.followPositions = &gap;
    follower.counter = 1;
    player.transform().position({2, 0, 0});
    follower.FindNextCounter();
    EXPECT_EQ(follower.counter, 1) << "a point over empty space is no target to pass, and x 2 is not past x 3";
}

TEST(DiamondFollower, TheHeightGlidesTowardsTheNextDiamondButNotDownOntoTheRow) {
    struct Case {
        // From height 0 one frame covers half the way: 4 gives 2, and -2.2 gives -1.1. A point at
        // -2.3 is already too low to follow, and the height stays at 0.
        float pointY;
        float expectedY;
    } cases[] = {{4, 2}, {-2.3f, 0}, {-2.2f, -1.1f}};  // half the way at 0.25 s frames
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointY);
        EndGameWorld s(endgame_test::QuarterSecondFrames());
        auto& player = s.world.CreateObject("Player");
        auto& follower = player.AddComponent<DiamondFollower>();
        const std::vector<engine::Vector3> path = {{10, c.pointY, 0}};
        s.world.Step();
        // Following starts between two steps, so exactly one frame of gliding is measured.
        follower.Follow(path);
        s.world.Step();
        EXPECT_EQ(follower.counter, 0);
        EXPECT_NEAR(player.transform().position().y, c.expectedY, 1e-5f);
    }
}

TEST(DiamondFollower, AnEmptyPathLeavesTheHeightAlone) {
    EndGameWorld s;
    auto& player = s.world.CreateObject("Player");
    player.transform().position({0, 3, 0});
    auto& follower = player.AddComponent<DiamondFollower>();
    // With no points there is nothing to aim at, and the height must still be 3 after five frames.
    const std::vector<engine::Vector3> path;
    s.world.Step();
    follower.Follow(path);
    s.world.StepFrames(5);
    EXPECT_FLOAT_EQ(player.transform().position().y, 3);
}

TEST(ChestHandler, BurstsItsDiamondsWhichFlyOutAndCollectThemselves) {
    EndGameWorld s(endgame_test::QuarterSecondFrames());
    int picked = 0, special = 0;
    s.geh->OnCrystalPickedUp.Add([&] { ++picked; });
    s.geh->OnCrystalPickedUpSpecial.Add([&] { ++special; });
    s.world.RegisterTemplate("ChestDiamond", [](engine::GameObject& root) {
        // The pickup sits on a child of the spawned root, so the landing place below is read from
        // the parent, which is the object that flies.
        auto& crystal = root.world().CreateObject("Crystal", &root.transform());
        crystal.AddComponent<CrystalPickup>();
    });
    auto& chestObject = s.world.CreateObject("Chest");
    chestObject.transform().position({300, -4, 0});
    auto& chest = chestObject.AddComponent<ChestHandler>();
    chest.diamond = &s.world.GetTemplate("ChestDiamond");
    chest.numberOfDiamonds = 4;
    s.world.Step();
    chest.SpawnDiamonds();
    // The pointers are taken before the diamonds collect themselves and are read again afterwards,
    // so the check relies on collected crystals still existing after that second.
    auto crystals = s.world.FindObjectsOfType<CrystalPickup>();
    ASSERT_EQ(crystals.size(), 4u);
    s.world.StepSeconds(1);
    // Each diamond from the chest raises both the ordinary and the special pickup event.
    EXPECT_EQ(picked, 4);
    EXPECT_EQ(special, 4);
    for (CrystalPickup* c : crystals) {
        const engine::Vector3 p = c->transform().parent()->position();
        EXPECT_FLOAT_EQ(p.y, -4) << "they land at the chest's height";
        EXPECT_LE(engine::math::Distance(p, {300, -4, 0}), 5.0f);
    }
}
