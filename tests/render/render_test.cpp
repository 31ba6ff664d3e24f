// The renderer draws the rendering model as it is meant to look: meshes seen from outside on every
// side, materials' colours, see-through materials, the blob shadow, lines and particles, and the
// interface with its fills and text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "render/Meshes.h"
#include "support/RenderSupport.h"

using namespace engine;
using render_test::Draw;
using render_test::Picture;
using render_test::Rgb;

namespace {

struct Scene : ::testing::Test {
    World world;
    Camera* cam = nullptr;

    Scene() {
        auto& screen = world.Singleton<Screen>();
        screen.width = 64;
        screen.height = 64;
        world.Singleton<RenderSettings>().fog = false;
        GameObject& c = world.CreateObject("Main Camera");
        c.tag = "MainCamera";
        cam = &c.AddComponent<Camera>();
        cam->backgroundColor = Color{0, 0, 0, 1};
        world.Singleton<RenderSettings>().fogColor = Color{0, 0, 0, 1};
    }

    Material& Solid(const char* name, Color c, bool unlit = true) {
        auto& m = world.assets().Get<Material>(name);
        m.color = c;
        m.unlit = unlit;
        m.transparent = c.a < 1;
        return m;
    }
    MeshRenderer& Mesh(PrimitiveMesh mesh, Material& m, Vector3 position, Vector3 size = Vector3(1)) {
        GameObject& go = world.CreateObject("Mesh");
        go.transform().position(position);
        auto& r = go.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.size = size;
        r.sharedMaterial(&m);
        return r;
    }
    void LookFrom(Vector3 eye, Vector3 at) {
        cam->transform().position(eye);
        cam->transform().LookAt(at);
    }
};

TEST_F(Scene, EveryPrimitiveIsSeenFromOutsideFromEverySide) {
    Material& red = Solid("Red", Color{1, 0, 0, 1});
    const Vector3 eyes[] = {{0, 0, -3}, {0, 0, 3}, {3, 0, 0}, {-3, 0, 0}, {0.01f, 3, 0}, {0.01f, -3, 0}};
    for (int m = 0; m < render::kPrimitiveMeshCount; ++m) {
        const auto mesh = static_cast<PrimitiveMesh>(m);
        MeshRenderer& r = Mesh(mesh, red, Vector3(0));
        for (const Vector3& eye : eyes) {
            // The flat ones face one way only: a plane up, a quad towards -z.
            if (mesh == PrimitiveMesh::Plane && eye.y <= 0) continue;
            if (mesh == PrimitiveMesh::Quad && eye.z >= 0) continue;
            LookFrom(eye, Vector3(0, 0.0f, 0));
            const Rgb centre = Draw(world).AtScreen(32, 30);
            EXPECT_GT(centre.r, 0.9f) << "mesh " << m << " seen from " << eye.x << "," << eye.y << "," << eye.z;
        }
        world.Destroy(r.gameObject());
        world.Step();
    }
}

TEST_F(Scene, MaterialsShowTheirColourLitOrUnlitAndSeeThroughOnesBlend) {
    Material& unlit = Solid("Unlit", Color{0.2f, 0.6f, 0.9f, 1});
    Mesh(PrimitiveMesh::Cube, unlit, {0, 0, 5}, {4, 4, 1});
    LookFrom({0, 0, 0}, {0, 0, 1});
    Rgb c = Draw(world).AtScreen(32, 32);
    EXPECT_LT(render_test::Distance(c, {0.2f, 0.6f, 0.9f}), 0.01f);

    // Emission adds to the colour.
    unlit.emission = Color{0.3f, 0, 0, 1};
    c = Draw(world).AtScreen(32, 32);
    EXPECT_NEAR(c.r, 0.5f, 0.01f);
    unlit.emission = Color{0, 0, 0, 1};

    // Half see-through white in front: half way between.
    Material& glass = Solid("Glass", Color{1, 1, 1, 0.5f});
    Mesh(PrimitiveMesh::Cube, glass, {0, 0, 3}, {1, 1, 0.2f});
    c = Draw(world).AtScreen(32, 32);
    EXPECT_LT(render_test::Distance(c, {0.6f, 0.8f, 0.95f}), 0.02f);

    // A lit face turned to the light is brighter than one turned away.
    Material& lit = Solid("Lit", Color{0.8f, 0.8f, 0.8f, 1}, false);
    GameObject& l = world.CreateObject("Sun");
    l.transform().rotation(math::Euler(0, 90, 0));  // shining along +x
    l.AddComponent<Light>();
    Mesh(PrimitiveMesh::Cube, lit, {-1.5f, 0, -3}, Vector3(0.8f));  // the light falls on its -x face
    LookFrom({-4, 0, -3}, {-1.5f, 0, -3});
    const float towards = Draw(world).AtScreen(32, 32).brightness();
    LookFrom({1, 0, -3}, {-1.5f, 0, -3});
    const float away = Draw(world).AtScreen(32, 32).brightness();
    EXPECT_GT(towards, away + 0.2f);
}

TEST_F(Scene, OutlinesAgainstTheSkyBlendIntoItAndTheFacesStayAsTheyAre) {
    // A slanted red square on black: one sample a pixel gives its outline only red or black
    // pixels; smoothed, the pixels along it take shades between, inside and outside stay pure.
    Material& red = Solid("Red", Color{1, 0, 0, 1});
    MeshRenderer& square = Mesh(PrimitiveMesh::Cube, red, Vector3(0));
    square.transform().localRotation(math::Euler(0, 0, 20));
    LookFrom({0, 0, -4}, Vector3(0));
    render_test::Context();
    static render::GameRenderer renderer;
    auto draw = [&](bool smooth) {
        renderer.scene().smoothEdges = smooth;
        render::Framebuffer target(64, 64);
        target.Bind();
        renderer.Draw(world);
        return Picture{64, 64, target.ReadPixels()};
    };
    auto between = [](const Rgb& c) { return c.r > 0.1f && c.r < 0.9f; };
    auto pure = [](const Rgb& c) { return c.g < 0.02f && c.b < 0.02f; };
    const Picture plain = draw(false), smooth = draw(true);
    EXPECT_EQ(plain.Count(0, 0, 64, 64, between), 0);
    EXPECT_GT(smooth.Count(0, 0, 64, 64, between), 40);
    EXPECT_EQ(smooth.Count(0, 0, 64, 64, pure), 64 * 64);
    EXPECT_GT(smooth.AtScreen(32, 32).r, 0.99f);
    EXPECT_LT(smooth.AtScreen(2, 2).r, 0.01f);
}

TEST_F(Scene, TheSkyFadesFromTheFogAtTheHorizonToTheCameraColourAboveItLevelAcrossTheScreen) {
    world.Singleton<RenderSettings>().fog = true;
    world.Singleton<RenderSettings>().fogColor = Color{1, 1, 1, 1};
    cam->backgroundColor = Color{0, 0, 1, 1};
    LookFrom({0, 0, 0}, {0, 0, 1});
    const Picture p = Draw(world);
    // Below the horizon and along it: the fog's white; towards the top: ever bluer, nearly the
    // camera's own blue at the top row.
    for (int y = 0; y < 31; ++y) EXPECT_LT(render_test::Distance(p.AtScreen(32, y), {1, 1, 1}), 0.01f) << "row " << y;
    EXPECT_LT(render_test::Distance(p.AtScreen(32, 63), {0, 0, 1}), 0.1f);
    for (int y = 33; y < 64; ++y) {
        EXPECT_LE(p.AtScreen(32, y).r, p.AtScreen(32, y - 1).r) << "row " << y;
        // Level with the horizon: a row has one colour from side to side.
        EXPECT_LT(render_test::Distance(p.AtScreen(0, y), p.AtScreen(63, y)), 0.02f) << "row " << y;
    }
    // What stands in front of it hides it.
    Mesh(PrimitiveMesh::Cube, Solid("Green", Color{0, 1, 0, 1}), {0, 1, 5});
    EXPECT_LT(render_test::Distance(Draw(world).AtScreen(32, 38), {0, 1, 0}), 0.01f);
}

TEST_F(Scene, ALongSlabIntoTheFogTakesTheFogOfEachPixelsDistanceWithNoSeamAlongIt) {
    // A red slab a hundred units long from under the eye into the fog, looked along: each pixel
    // of its top is red mixed with the white fog as far as the distance to what it shows says,
    // though the slab is drawn in stretches that take the fog in different ways.
    auto& settings = world.Singleton<RenderSettings>();
    settings.fog = true;
    settings.fogColor = Color{1, 1, 1, 1};
    settings.fogStart = 10;
    settings.fogEnd = 60;
    Material& red = Solid("Red", Color{1, 0, 0, 1});
    // The slab, and blocks beside it, small beside their distance, near and far in the fog.
    struct Box { Vector3 centre, size; };
    std::vector<Box> boxes = {{{0, -0.5f, 50}, {6, 1, 100}}};
    for (float z : {6.0f, 30.0f, 45.0f}) boxes.push_back({{-1.5f * z / 10, z / 10, z}, Vector3(z / 15)});
    for (const Box& b : boxes) Mesh(PrimitiveMesh::Cube, red, b.centre, b.size);
    LookFrom({0, 3, -2}, {0, 0, 30});
    // Large enough that the far blocks have pixels away from their outlines.
    world.Singleton<Screen>().width = world.Singleton<Screen>().height = 256;
    const Picture p = Draw(world);
    // The nearest box the ray through a pixel meets and how far along, where it enters it
    // well inside a face; none (-1) near an edge.
    auto hit = [&](float x, float y) {
        const Ray ray = cam->ScreenPointToRay({x + 0.5f, y + 0.5f});
        float along = 1e9f;
        int box = -1;
        bool inside = false;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const Box& b = boxes[k];
            float enter = -1e9f, leave = 1e9f;
            for (int a = 0; a < 3; ++a) {
                const float t0 = (b.centre[a] - b.size[a] / 2 - ray.origin[a]) / ray.direction[a];
                const float t1 = (b.centre[a] + b.size[a] / 2 - ray.origin[a]) / ray.direction[a];
                enter = std::max(enter, std::min(t0, t1));
                leave = std::min(leave, std::max(t0, t1));
            }
            if (enter > leave || enter <= 0 || enter >= along) continue;
            along = enter;
            box = static_cast<int>(k);
            inside = true;
            const Vector3 at = ray.GetPoint(enter);
            for (int a = 0; a < 3; ++a) {
                const float off = std::fabs(at[a] - b.centre[a]), half = b.size[a] / 2;
                if (off < half * 0.999f && off > half - 0.1f * along / 30) inside = false;  // 3 pixels
            }
        }
        return std::pair(inside ? box : -1, along);
    };
    int checked = 0;
    for (int x = 3; x < 253; x += 5) {
        for (int y = 3; y < 253; ++y) {
            const auto [box, along] = hit(static_cast<float>(x), static_cast<float>(y));
            // Away from any outline: the pixels around meet the same box.
            if (box < 0 || hit(x - 3.0f, y).first != box || hit(x + 3.0f, y).first != box ||
                hit(x, y - 3.0f).first != box || hit(x, y + 3.0f).first != box)
                continue;
            const float fog = std::clamp((along - 10) / 50, 0.0f, 1.0f);
            const Rgb seen = p.AtScreen(x, y);
            EXPECT_GT(seen.r, 0.99f) << x << "," << y;
            EXPECT_NEAR(seen.g, fog, 3 / 255.0f) << x << "," << y << " at " << along;
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST_F(Scene, WhatComesRightUpToTheLensThinsIntoADitherAndWhatIsFartherStaysWhole) {
    // A wall's face one unit from the eye is a dither of red and the sky behind; four units
    // away it is whole. A long slab whose middle is far off but whose end reaches the lens
    // thins at that end too.
    Material& red = Solid("Red", Color{1, 0, 0, 1});
    MeshRenderer& wall = Mesh(PrimitiveMesh::Cube, red, {0, 0, 1.5f}, {4, 4, 1});
    LookFrom({0, 0, 0}, {0, 0, 1});
    auto isRed = [](const Rgb& c) { return c.r > 0.9f && c.g < 0.1f; };
    const int area = 32 * 32;
    const int nearRed = Draw(world).Count(16, 16, 48, 48, isRed);
    EXPECT_GT(nearRed, area / 10);
    EXPECT_LT(nearRed, area * 9 / 10);
    wall.transform().position({0, 0, 4.5f});
    EXPECT_EQ(Draw(world).Count(16, 16, 48, 48, isRed), area);
    wall.transform().position({0, 0, 21});
    wall.size = {4, 4, 40};
    const int slabRed = Draw(world).Count(16, 16, 48, 48, isRed);
    EXPECT_GT(slabRed, area / 10);
    EXPECT_LT(slabRed, area * 9 / 10);
}

TEST_F(Scene, TheShadowCasterDarkensTheGroundUnderItsFeet) {
    Material& ground = Solid("Ground", Color{0.9f, 0.9f, 0.9f, 1});
    Mesh(PrimitiveMesh::Cube, ground, {0, -0.5f, 0}, {20, 1, 20});
    Material& body = Solid("Body", Color{0, 0, 1, 1});
    MeshRenderer& caster = Mesh(PrimitiveMesh::Capsule, body, {0, 0, 0}, {0.8f, 1.6f, 0.8f});
    caster.offset = {0, 0.8f, 0};
    LookFrom({0, 6, -2}, {0, 0, 0.4f});
    // Just in front of the feet, on the ground.
    const Vector3 nearFeet = cam->WorldToScreenPoint({0, 0, -0.45f});
    const auto x = static_cast<int>(nearFeet.x), y = static_cast<int>(nearFeet.y);
    const float lit = Draw(world).AtScreen(x, y).brightness();
    caster.castShadow = true;
    const float shaded = Draw(world).AtScreen(x, y).brightness();
    EXPECT_LT(shaded, lit - 0.1f);
    // High above the ground the shadow fades away.
    caster.transform().position({0, 8, 0});
    EXPECT_NEAR(Draw(world).AtScreen(x, y).brightness(), lit, 0.01f);
}

TEST_F(Scene, LinesAndParticlesShowTheirColours) {
    LookFrom({0, 0, -5}, {0, 0, 0});
    GameObject& go = world.CreateObject("Line");
    auto& line = go.AddComponent<LineRenderer>();
    line.positions = {{-3, 0, 0}, {3, 0, 0}};
    line.width = 0.3f;
    line.color = Color{0, 1, 0, 1};
    Rgb c = Draw(world).AtScreen(32, 32);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_LT(c.r, 0.1f);
    go.SetActive(false);

    GameObject& fx = world.CreateObject("Sparks");
    auto& ps = fx.AddComponent<ParticleSystem>();
    ps.startColor = Color{1, 1, 0, 1};
    ps.startSize = 0.6f;
    ps.startSpeed = 0.5f;
    ps.Emit(30);
    const Picture p = Draw(world);
    EXPECT_GT(p.Count(0, 0, 64, 64, [](const Rgb& px) { return px.r > 0.5f && px.g > 0.5f && px.b < 0.2f; }), 20);
}

TEST_F(Scene, TheInterfaceDrawsFillsSliderValuesAndText) {
    GameObject& panel = world.CreateObject("Panel");
    panel.AddComponent<RectTransform>().StretchToParent();
    auto& img = panel.AddComponent<Image>();
    img.color = Color{1, 0, 0, 1};
    img.type = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Horizontal;
    img.fillAmount(0.5f);
    Picture p = Draw(world);
    EXPECT_GT(p.AtScreen(16, 32).r, 0.9f);
    EXPECT_LT(p.AtScreen(48, 32).r, 0.1f);

    img.fillMethod = Image::FillMethod::Vertical;
    p = Draw(world);
    EXPECT_GT(p.AtScreen(32, 16).r, 0.9f);
    EXPECT_LT(p.AtScreen(32, 48).r, 0.1f);

    // Radial from the top, clockwise: a quarter is the top right.
    img.fillMethod = Image::FillMethod::Radial360;
    img.fillAmount(0.25f);
    p = Draw(world);
    EXPECT_GT(p.AtScreen(48, 48).r, 0.9f);
    EXPECT_LT(p.AtScreen(16, 48).r, 0.1f);
    EXPECT_LT(p.AtScreen(48, 16).r, 0.1f);
    panel.SetActive(false);

    // A slider's fill image is drawn to the slider's value, whatever its own type.
    GameObject& bar = world.CreateObject("Bar");
    bar.AddComponent<RectTransform>().StretchToParent();
    auto& slider = bar.AddComponent<Slider>();
    GameObject& fill = world.CreateObject("Fill", &bar.transform());
    fill.AddComponent<RectTransform>().StretchToParent();
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.color = Color{0, 1, 0, 1};
    slider.fillImage = &fillImage;
    slider.value(0.25f);
    p = Draw(world);
    EXPECT_GT(p.AtScreen(8, 32).g, 0.9f);
    EXPECT_LT(p.AtScreen(40, 32).g, 0.1f);
    bar.SetActive(false);

    // Text: white glyph pixels inside its rect, nothing outside.
    GameObject& label = world.CreateObject("Label");
    auto& rt = label.AddComponent<RectTransform>();
    rt.sizeDelta = {60, 30};
    auto& text = label.AddComponent<Text>();
    text.text("88");
    text.fontSize = 24;
    p = Draw(world);
    auto white = [](const Rgb& px) { return px.brightness() > 0.7f; };
    EXPECT_GT(p.Count(2, 17, 62, 47, white), 30);
    EXPECT_EQ(p.Count(0, 0, 64, 14, white) + p.Count(0, 50, 64, 64, white), 0);
}

}  // namespace
