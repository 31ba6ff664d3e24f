// The math helpers and the debug text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ExtensionMethods.h"
#include "core/Utility.h"
#include "engine/Log.h"
#include "engine/World.h"

// Compares the helpers in Utility and ExtensionMethods with results worked out by hand. The
// numeric, shuffle and geometry helpers need nothing but their arguments. The debug text is caught
// through a log sink while the editor flag is switched, and the flag is put back and the sink
// removed before the comparison. The terrain query needs a World with a collider in it.
TEST(Utility, RemapsWithoutClamping) {
    // 0.9 is one and a half times the range 0 to 0.6, so the result runs past 1. The target range
    // may also be reversed: 15 lies halfway from 10 to 20 and gives 0.5 between 1 and 0.
    EXPECT_FLOAT_EQ(Utility::RemapValues(0, 0.6f, 0, 1, 0.9f), 1.5f);
    EXPECT_FLOAT_EQ(Utility::RemapValues(10, 20, 1, 0, 15), 0.5f);
    EXPECT_FLOAT_EQ(Utility::InverseLerpCUstom(2, 4, 5), 1.5f);
    EXPECT_FLOAT_EQ(Utility::LerpCustom(2, 4, -1), 0);
}

TEST(Utility, EqualChunksAndLayerBits) {
    // The entries are running ends, not sizes. 10 / 3 gives chunks of 3, and the last one takes
    // the remainder and ends at 10.
    EXPECT_EQ(Utility::GetEqualChunks(10, 3), (std::vector<int>{3, 6, 10}));
    EXPECT_EQ(Utility::GetEqualChunks(4, 1), (std::vector<int>{4}));
    EXPECT_EQ(ExtensionMethods::GetSelectedLayer(0), -1);
    // With several bits set the highest one wins.
    EXPECT_EQ(ExtensionMethods::GetSelectedLayer((1u << 3) | (1u << 9)), 9);
    // Layer numbers wrap at 32 bits, so 35 is tested as bit 3.
    EXPECT_TRUE(ExtensionMethods::IsInMask(35, 1u << 3));
    EXPECT_FALSE(ExtensionMethods::IsInMask(4, 1u << 3));
}

TEST(Utility, TheSeededShuffleIsReproducibleAndAPermutation) {
    std::vector<int> a{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, b = a;
    Utility::ShuffleArray(a, 11);
    Utility::ShuffleArray(b, 11);
    EXPECT_EQ(a, b);
    // A copy is sorted, because the shuffled order in a is still needed for the comparison with
    // seed 12.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    std::vector<int> c{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Utility::ShuffleArray(c, 12);
    EXPECT_NE(a, c);
    std::vector<int> one{5};
    EXPECT_EQ(Utility::ShuffleArray(one, 3), (std::vector<int>{5}));
}

TEST(Utility, Geometry) {
    using engine::Vector3;
    // The result is held to the segment: x 5 falls back to the end at 2, and x -1 to the start at
    // 0.
    EXPECT_EQ(Utility::ClosestPointOnLine({0, 0, 0}, {2, 0, 0}, {5, 1, 0}), Vector3(2, 0, 0));
    EXPECT_EQ(Utility::ClosestPointOnLine({0, 0, 0}, {2, 0, 0}, {-1, 1, 0}), Vector3(0, 0, 0));
    EXPECT_EQ(Utility::ClosestPointOnLine({0, 0, 0}, {2, 0, 0}, {1, 1, 0}), Vector3(1, 0, 0));
    Vector3 hit;
    // Each line is a point followed by a direction. Parallel lines return false and also reset hit
    // to zero, so an earlier result does not survive.
    EXPECT_TRUE(Utility::LineLineIntersection(hit, {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {0, 1, 0}));
    EXPECT_EQ(hit, Vector3(2, 0, 0));
    EXPECT_FALSE(Utility::LineLineIntersection(hit, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}));
    EXPECT_EQ(hit, Vector3(0));
    // The weights at 0.5 are 0.25, 0.5 and 0.25, giving x 0.5 + 0.5 = 1 and y 0.5 * 2 = 1.
    EXPECT_EQ(Utility::QuadraticBezierCurve(0.5f, {0, 0, 0}, {1, 2, 0}, {2, 0, 0}), Vector3(1, 1, 0));
    // The arguments are direction, point, then a point on the line. The direction is normalised
    // first: the offset (3, 3, 5) reaches 3 along x, where the raw length of 2 would give 12.
    EXPECT_EQ(ExtensionMethods::NearestPointOnLine({2, 0, 0}, {3, 4, 5}, {0, 1, 0}), Vector3(3, 1, 0));
    EXPECT_FLOAT_EQ(ExtensionMethods::DistanceFlat({0, 9, 0}, {3, -2, 4}), 5);
}

TEST(Utility, DebugTextIsWrittenOnlyInADeveloperRun) {
    std::vector<std::string> lines;
    engine::SetLogQuiet(true);
    int sink = engine::AddLogSink([&](engine::LogLevel l, std::string_view m) {
        if (l == engine::LogLevel::Debug) lines.emplace_back(m);
    });
    bool wasEditor = engine::Application::isEditor();
    engine::Application::isEditor(false);
    Utility::DebugText("hidden");
    engine::Application::isEditor(true);
    Utility::DebugText("Game started, level: 3");
    Utility::DebugText("tinted", "yellow");
    Utility::DebugText("both", "#ff0000", nullptr);
    engine::Application::isEditor(wasEditor);
    engine::RemoveLogSink(sink);
    engine::SetLogQuiet(false);
    // Without a colour the "#" is red and the text white. One colour tints the text and drops the
    // "#", and a null third argument uses that colour for both parts.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "<color=red>#</color><color=white> rungs_Game started, level: 3</color>",
                         "<color=yellow> rungs_tinted</color>",
                         "<color=#ff0000>#</color><color=#ff0000> rungs_both</color>",
                     }));
}

#include "engine/Collider.h"

TEST(Utility, TheTerrainPositionIsTheGroundBelowOrThePointItself) {
    engine::World world;
    auto& ground = world.CreateObject("ground");
    ground.layer = 8;
    auto& box = ground.AddComponent<engine::BoxCollider>();
    box.size({10, 1, 10});
    ground.transform().position({0, 1.5f, 0});  // top face at y = 2
    // The query point lies below the box and still finds its top, so the search does not start at
    // the point's own height.
    engine::Vector3 found = Utility::GetTerrainPosition({1, -7, 2}, 1u << 8);
    EXPECT_NEAR(found.y, 2, 1e-4);
    EXPECT_NEAR(found.x, 1, 1e-4);
    EXPECT_EQ(Utility::GetTerrainPosition({1, -7, 2}, 1u << 9), engine::Vector3(1, -7, 2));  // masked out
    EXPECT_EQ(Utility::GetTerrainPosition({40, 3, 0}, 1u << 8), engine::Vector3(40, 3, 0));  // nothing below
}
