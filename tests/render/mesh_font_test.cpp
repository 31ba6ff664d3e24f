// The primitive meshes fill their unit box, are closed and wind their faces one way; the interface font lays
// text out inside its rect as aligned.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>

#include "render/ui/Font.h"
#include "render/Meshes.h"

using engine::PrimitiveMesh;
using engine::Vector3;

namespace {

TEST(Meshes, EachPrimitiveInEachCutFillsItsUnitBoxIsClosedAndFacesOutwards) {
    struct Case { PrimitiveMesh mesh; float volumeLo, volumeHi; bool closed; Vector3 extent; };
    const Case cases[] = {
        {PrimitiveMesh::Cube, 1.0f, 1.0f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Sphere, 0.40f, 0.53f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Cylinder, 0.74f, 0.79f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Capsule, 0.55f, 0.66f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Cone, 0.24f, 0.27f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Wedge, 0.5f, 0.5f, true, {0.5f, 0.5f, 0.5f}},
        {PrimitiveMesh::Plane, 0, 0, false, {0.5f, 0, 0.5f}},
        {PrimitiveMesh::Quad, 0, 0, false, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
      // The coarser cuts of a round mesh hold less of its box, but still reach its sides.
      for (int segments : render::MeshCuts(c.mesh)) {
        const auto v = render::BuildMesh(c.mesh, segments);
        ASSERT_EQ(v.size() % 3, 0u);
        Vector3 lo(1e9f), hi(-1e9f);
        double volume = 0;  // signed: cross products pointing inwards give a negative volume
        std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
        auto key = [](const Vector3& p) { return std::make_tuple(p.x, p.y, p.z); };
        for (std::size_t i = 0; i < v.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                lo = glm::min(lo, v[i + k]);
                hi = glm::max(hi, v[i + k]);
                ++edges[{key(v[i + k]), key(v[i + (k + 1) % 3])}];
            }
            volume += glm::dot(v[i], glm::cross(v[i + 1], v[i + 2])) / 6.0;
        }
        const int m = static_cast<int>(c.mesh);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hi[a], c.extent[a], 1e-4f) << "mesh " << m << " cut " << segments;
            EXPECT_NEAR(lo[a], -c.extent[a], 1e-4f) << "mesh " << m << " cut " << segments;
        }
        const double finest = segments == render::MeshCuts(c.mesh).front() ? 1.0 : 0.75;
        EXPECT_GE(-volume, c.volumeLo * finest - 1e-4) << "mesh " << m << " cut " << segments;
        EXPECT_LE(-volume, c.volumeHi + 1e-4) << "mesh " << m << " cut " << segments;
        if (!c.closed) continue;
        // Closed: every edge is met once the other way round by its neighbour.
        for (auto& [edge, count] : edges) {
            EXPECT_EQ(count, 1) << "mesh " << m << " cut " << segments;
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "mesh " << m << " cut " << segments;
        }
      }
    }
}

TEST(Font, TextIsLaidOutInsideItsRectAsAligned) {
    const render::Font font;
    const engine::Rect rect{100, 200, 400, 80};
    std::vector<render::GlyphQuad> quads;
    auto span = [&](engine::TextAlignment a, const char* text) {
        quads.clear();
        font.Layout(text, rect, 32, a, quads);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (auto& q : quads) {
            x0 = std::min(x0, q.x0);
            x1 = std::max(x1, q.x1);
            y0 = std::min(y0, q.y0);
            y1 = std::max(y1, q.y1);
        }
        return std::array<float, 4>{x0, x1, y0, y1};
    };

    const auto centre = span(engine::TextAlignment::Center, "LEVEL 12");
    EXPECT_EQ(quads.size(), 7u);  // the space draws nothing
    EXPECT_NEAR((centre[0] + centre[1]) / 2, 300, 4);
    EXPECT_NEAR((centre[2] + centre[3]) / 2, 240, 6);
    EXPECT_GT(centre[2], 200);
    EXPECT_LT(centre[3], 280);

    const auto left = span(engine::TextAlignment::Left, "LEVEL 12");
    EXPECT_NEAR(left[0], 100, 4);
    const auto right = span(engine::TextAlignment::Right, "LEVEL 12");
    EXPECT_NEAR(right[1], 500, 4);

    // A second line goes below the first; the block stays centred.
    const auto two = span(engine::TextAlignment::Center, "A\nB");
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_GT(quads[0].y0, quads[1].y1 - 1);
    EXPECT_NEAR((two[2] + two[3]) / 2, 240, 6);

    // Characters the atlas lacks, and broken UTF-8, show as '?'; known accents are drawn.
    EXPECT_FLOAT_EQ(font.LineWidth("\xe4\xb8\xad", 32), font.LineWidth("?", 32));
    EXPECT_FLOAT_EQ(font.LineWidth("\xff", 32), font.LineWidth("?", 32));
    EXPECT_NE(font.LineWidth("\xc3\xa9", 32), font.LineWidth("?", 32));
    EXPECT_FLOAT_EQ(font.LineWidth("AB", 64), 2 * font.LineWidth("AB", 32));
}

TEST(Font, AMissingFontFileIsNamedInTheError) {
    try {
        render::Font font("/no/such/font.ttf");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/font.ttf"), std::string::npos);
    }
}

}  // namespace
