// The window's loop draws a frame only when it would look different from the one on screen.
#include <gtest/gtest.h>

#include "app/StillScreen.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace {

struct StartScreen {
    engine::World world;
    engine::GameObject& character = world.CreateObject("Character");
    engine::MeshRenderer& body = character.AddComponent<engine::MeshRenderer>();
    engine::GameObject& label = world.CreateObject("TapToStart");
    engine::Text& text = label.AddComponent<engine::Text>();
    engine::Image& bar = label.AddComponent<engine::Image>();
    engine::Material paint;
    StartScreen() {
        world.MakeCurrent();
        body.sharedMaterial(&paint);
        text.text("TAP TO START");
    }
};

}  // namespace

TEST(StillScreen, AStartScreenWhereNothingMovesIsDrawnOnceAndThenOnlyToRefresh) {
    StartScreen s;
    app::StillScreen still;
    EXPECT_TRUE(still.ShouldDraw(s.world, 0.0));
    for (double t = 0.016; t < 0.9; t += 0.016) EXPECT_FALSE(still.ShouldDraw(s.world, t)) << t;
    EXPECT_TRUE(still.ShouldDraw(s.world, 1.01)) << "a window uncovered shows the game again within a second";
}

TEST(StillScreen, AnythingTheRenderersReadThatChangesIsDrawn) {
    struct Case {
        const char* what;
        void (*change)(StartScreen&);
    };
    const Case cases[] = {
        {"the character moves", [](StartScreen& s) { s.character.transform().localPosition({0, 0, 0.01f}); }},
        {"a label is written, even with the same text", [](StartScreen& s) { s.text.text("TAP TO START"); }},
        {"a label's colour fades", [](StartScreen& s) { s.text.color.a = 0.5f; }},
        {"a progress bar fills", [](StartScreen& s) { s.bar.fillAmount(0.4f); }},
        {"a material blips", [](StartScreen& s) { s.paint.color = engine::Color::FromHex(0xff0000); }},
        {"a body is hidden", [](StartScreen& s) { s.body.enabled(false); }},
        {"a screen is shown", [](StartScreen& s) { s.label.SetActive(false); }},
        {"the window is resized", [](StartScreen& s) { s.world.Singleton<engine::Screen>().width = 390; }},
    };
    for (const Case& c : cases) {
        StartScreen s;
        app::StillScreen still;
        ASSERT_TRUE(still.ShouldDraw(s.world, 0.0));
        ASSERT_FALSE(still.ShouldDraw(s.world, 0.1));
        c.change(s);
        EXPECT_TRUE(still.ShouldDraw(s.world, 0.2)) << c.what;
        EXPECT_FALSE(still.ShouldDraw(s.world, 0.3)) << c.what << ": once drawn it is still again";
    }
}

// The character breathing on the start screen moves a little every frame; once the screen has
// settled its frames are drawn only as often as keeps their cost within a quarter of a core.
TEST(StillScreen, AScreenWaitingForAPressDrawsItsSlowMotionWithinABudget) {
    StartScreen s;
    app::StillScreen still;
    int drawn = 0;
    for (int frame = 0; frame < 600; ++frame) {  // ten seconds at 60 frames a second
        const double now = frame / 60.0;
        s.character.transform().localPosition({0, 0.001f * static_cast<float>(frame), 0});
        if (still.ShouldDraw(s.world, now, true)) {
            ++drawn;
            still.Drawn(0.05);  // a frame costs 50 ms of processor time
        }
    }
    // Three seconds in full, then one frame every 0.2 s.
    EXPECT_NEAR(drawn, 180 + 35, 3);
    // A press ends the wait: the next frame is drawn.
    s.character.transform().localPosition({1, 0, 0});
    EXPECT_TRUE(still.ShouldDraw(s.world, 10.01, false));
}
