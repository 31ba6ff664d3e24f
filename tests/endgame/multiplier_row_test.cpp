// The multiplier row and the end slope's height tracker: the row drops to its height, sizes its
// slabs, hands out their values and blips a slab when the end climb is reached; the tracker
// measures the climb until the walk resumes.
#include <gtest/gtest.h>

#include <vector>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "endgame/EndGameHeightTracker.h"
#include "endgame/EndGameMultiplier.h"
#include "endgame/MultiplierSlab.h"
#include "endgame_world.h"
#include "engine/Rendering.h"
#include "feedback/BlipManager_Chained.h"
#include "player/ThePlayer.h"
#include "services/GameAssets.h"

using namespace DataSystem;
using endgame_test::EndGameWorld;

namespace {

struct RowWorld : EndGameWorld {
    FloatValue& requestedDistance = world.assets().Get(GameAssets::kRequestedDistance);
    IntValue& maxMultiplier = world.assets().Get(GameAssets::kMaxMultiplier);
    engine::GameObject* rowObject = nullptr;
    EndGameMultiplier* row = nullptr;
    int slabCopies = 0;

    // The row under a parent at (400, 2, 0); `build` adds its children before it wakes.
    template <class Build>
    explicit RowWorld(float curveValue, Build build) : EndGameWorld(endgame_test::QuarterSecondFrames()) {
        // The builder runs when a copy of the slab is made, so the counter shows how many the row
        // created.
        world.RegisterTemplate("Slab", [this](engine::GameObject&) { ++slabCopies; });
        engine::World::BuildScope scope(world);
        auto& endPiece = world.CreateObject("EndPiece");
        endPiece.transform().position({400, 2, 0});
        rowObject = &world.CreateObject("Row", &endPiece.transform());
        // Added to the parent's (400, 2, 0) this puts the row at (410, 3, 1) in the world, the
        // position from which the expected drop and slab offsets are measured.
        rowObject->transform().localPosition({10, 1, 1});
        row = &rowObject->AddComponent<EndGameMultiplier>();
        row->requestedDistance = &requestedDistance;
        row->maxMultiplier = &maxMultiplier;
        // A curve with a single key has the same value everywhere, so the ten slabs come out
        // equally wide and one number checks them all.
        row->multiplierScaleCurve = engine::AnimationCurve{{0, curveValue}};
        row->multiplierSlab = &world.GetTemplate("Slab");
        // The callback runs last, once the row's fields are set, yet still inside the build scope,
        // so it can both change the row and add children before the row wakes.
        build(*this);
    }

    // Values are handed out in child order, so the order in which a test calls this decides which
    // slab gets which value.
    engine::GameObject& Child(const char* name, bool blip, bool slab) {
        auto& go = world.CreateObject(name, &rowObject->transform());
        if (blip) go.AddComponent<BlipManager_Chained>();
        if (slab) go.AddComponent<MultiplierSlab>();
        return go;
    }
};

}  // namespace

// The distance of 300 over ten slabs gives a mean of 30. The curve then blends from twice the mean
// at 0 to half of it at 1: a value of 0.5 gives 60 - 0.5 x 45 = 37.5.
TEST(EndGameMultiplier, SlabWidthsSpreadTheFlightDistanceOverTenSlabs) {
    const std::pair<float, float> cases[] = {{1, 15}, {0, 60}, {0.5f, 37.5f}};  // mean width 30
    for (auto [curve, width] : cases) {
        SCOPED_TRACE(curve);
        RowWorld s(curve, [](RowWorld&) {});
        s.world.Step();
        EXPECT_FLOAT_EQ(s.requestedDistance.Value, 300);
        ASSERT_EQ(s.row->slabWidths.size(), 10u);
        for (float w : s.row->slabWidths) EXPECT_FLOAT_EQ(w, width);
        EXPECT_EQ(s.slabCopies, 1);
        auto* copy = s.world.Find("Slab");
        ASSERT_NE(copy, nullptr);
        // For a width of 15 the copy stands at 410 + 7.5 = 417.5, and for 60 at 440, measured from
        // the row's x.
        EXPECT_NEAR(copy->transform().position().x, 410 + 0.5f * width, 1e-3f) << "half the first width ahead";
    }
}

TEST(EndGameMultiplier, TheRowStandsFreeAtHeightMinusFive) {
    RowWorld s(1, [](RowWorld&) {});
    s.world.Step();
    EXPECT_EQ(s.rowObject->transform().parent(), nullptr);
    // Only the height changes, from 3 to -5; x and z keep their world values although the parent
    // that supplied most of them is gone.
    EXPECT_EQ(s.rowObject->transform().position(), engine::Vector3(410, -5, 1));
}

// The list wraps round when it runs out: A takes the 2, B has no slab but still moves past the 3,
// and C starts over at the 2.
TEST(EndGameMultiplier, EveryChildUsesUpAValueButOnlySlabsTakeOne) {
    MultiplierSlab *a = nullptr, *c = nullptr;
    RowWorld s(1, [&](RowWorld& w) {
        w.row->multiplierValues = {2, 3};
        a = w.Child("A", true, true).GetComponent<MultiplierSlab>();
        w.Child("B", false, false);
        c = w.Child("C", true, true).GetComponent<MultiplierSlab>();
    });
    s.world.Step();
    EXPECT_EQ(a->SlabValue(), 2);
    EXPECT_EQ(c->SlabValue(), 2) << "B consumed the 3";
}

TEST(EndGameMultiplier, ReachingTheEndClimbBlipsTheChosenSlabAndReportsMultiplierOne) {
    BlipManager_Chained* blip = nullptr;
    RowWorld s(1, [&](RowWorld& w) {
        w.row->multiplierValues = {2};
        auto& slab = w.Child("A", true, true);
        blip = slab.GetComponent<BlipManager_Chained>();
        auto& renderer = slab.AddComponent<engine::MeshRenderer>();
        renderer.sharedMaterial(&w.world.assets().Get<engine::Material>("SlabOff"));
        blip->meshRenderer = &renderer;
        blip->blipToMat = {&w.world.assets().Get<engine::Material>("SlabOff"), &w.world.assets().Get<engine::Material>("SlabOn")};
        // The row blips through this list, not through its children directly, so the slab has to
        // be entered here as well.
        w.row->usableChildren = {&slab.transform()};
    });
    std::vector<int> reached;
    s.geh->OnMultiplierReached.Add([&](int m) { reached.push_back(m); });
    // Sent before the world has stepped, this call finds no listener. The quarter-second step that
    // follows passes the 0.2 s delay, and the same call is then heard.
    s.geh->OnEndClimbReached.Invoke();
    EXPECT_TRUE(reached.empty()) << "the row listens only 0.2 s after it was set up";
    s.world.Step();
    s.geh->OnEndClimbReached.Invoke();
    // The report is 1 although the slab's value is 2, so it does not come from the slab.
    EXPECT_EQ(reached, std::vector<int>{1});
    EXPECT_TRUE(blip->blipInProgress);
    // The list holds one entry, so index 5 lies past its end and must be caught before the lookup.
    s.row->reachedChildIndex = 5;
    s.geh->OnEndClimbReached.Invoke();
    EXPECT_EQ(reached, (std::vector<int>{1, 1})) << "a missing entry blips nothing and still reports";
}

// The player's x is compared with the row's heights: below 10 gives 0, and 25 has passed 20 but
// not 30, giving the second value, 3. At 28.5 the maximum of 8 already applies, although 30 is not
// reached, so the maximum takes over shortly before the last height.
TEST(EndGameMultiplier, TheReachedMultiplierFollowsThePlayersPositionAlongTheRow) {
    engine::GameObject* player = nullptr;
    RowWorld s(1, [&](RowWorld& w) {
        w.row->multiplierHeights = {10, 20, 30};
        w.row->multiplierValues = {2, 3, 5};
        player = &w.world.CreateObject("Player");
        // The row is handed no pointer to the player, so this component is there for it to find.
        player->AddComponent<ThePlayer>();
    });
    s.maxMultiplier.Value = 8;
    s.world.Step();
    const std::pair<float, int> cases[] = {{5, 0}, {25, 3}, {28.5f, 8}, {40, 8}};
    for (auto [x, multiplier] : cases) {
        player->transform().position({x, 0, 0});
        EXPECT_EQ(s.row->GetReachedMultiplier(), multiplier) << "at x " << x;
    }
}

TEST(EndGameHeightTracker, MeasuresTheClimbUntilTheWalkResumesAndKeepsTheSlopeJustBelow) {
    EndGameWorld s;
    FloatValue& height = s.world.assets().Get(GameAssets::kAchievedHeight);
    auto& slopeObject = s.world.CreateObject("EndSlope");
    slopeObject.transform().position({100, 0, 0});
    auto& tracker = slopeObject.AddComponent<EndGameHeightTracker>();
    tracker.achievedHeight = &height;
    auto& slope = s.world.CreateObject("SlopeVisual");
    slope.transform().position({100, 0, 0});
    auto& arrow = s.world.CreateObject("Arrow");
    arrow.transform().position({98, 0, 2});
    tracker.slope = &slope.transform();
    tracker.arrowTrackHead = &arrow.transform();
    auto& player = s.world.CreateObject("Player");
    player.transform().position({100, 0, 0});
    s.world.Step();

    tracker.TrackHeight(&player.transform());
    // The offset from the foot is 3 up and 4 sideways, so the distance is the square root of 9 +
    // 16, which is 5. A tracker that measured only the rise would give 3.
    player.transform().position({100, 3, 4});
    s.world.Step();
    EXPECT_FLOAT_EQ(height.Value, 5) << "the straight-line distance from the slope's foot";
    // The slope follows the player's y of 3 from 0.2 below and keeps its own x and z, while the
    // arrow takes the full y.
    EXPECT_EQ(slope.transform().position(), engine::Vector3(100, 2.8f, 0));
    EXPECT_EQ(arrow.transform().position(), engine::Vector3(98, 3, 2));

    s.geh->OnMovementResumed.Invoke();
    // Still tracking, the height would now become 12, so the unchanged 5 shows that the resume
    // event stopped it.
    player.transform().position({100, 12, 0});
    s.world.StepFrames(3);
    EXPECT_FLOAT_EQ(height.Value, 5) << "frozen when the walk resumed";
    // The scale is applied to the slope's visual, not to the object that carries the tracker.
    tracker.SetScale({1, 2, 1});
    EXPECT_EQ(slope.transform().localScale(), engine::Vector3(1, 2, 1));
}
