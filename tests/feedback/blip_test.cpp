// Colour blips: a slab or prop flashes to another look and back, a little more every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "feedback/BlipManager.h"
#include "feedback/BlipManager_Chained.h"
#include "support/Allocations.h"

namespace {

// An eighth of a second is exact in binary, so frame times add up without rounding: eight frames
// make exactly 1 s. The frame counts in the tests below rely on that.
constexpr double kFrame = 0.125;

// Holds the material by reference, so colour and glow are written to the asset itself and the
// caller can put its address into a component's list.
engine::Material& Look(engine::World& world, const char* name, engine::Color c, float glow) {
    auto& m = world.assets().Get<engine::Material>(name);
    m.color = c;
    m.SetFloat("_Glow", glow);
    return m;
}

// The blend of `a` towards `b` by t, as the renderer's own material must show it.
engine::Color Blend(const engine::Material& a, const engine::Material& b, float t) {
    return engine::Color::Lerp(a.color, b.color, t);
}

// Reads the renderer's own material, not the shared one, and compares red, green and blue only;
// alpha is not checked. `when` is printed if a channel is off by more than 1e-5.
void ExpectLook(engine::Renderer& r, const engine::Color& c, const std::string& when) {
    const engine::Color got = r.material()->color;
    EXPECT_NEAR(got.r, c.r, 1e-5f) << when;
    EXPECT_NEAR(got.g, c.g, 1e-5f) << when;
    EXPECT_NEAR(got.b, c.b, 1e-5f) << when;
}

// Members are built in the order written, and each initialiser uses the ones above it, so `world`
// has to stay first. It is then also destroyed last, after the references into it have gone.
struct BlipScene {
    engine::World world;
    engine::Material& own = Look(world, "own", {0, 0, 0, 1}, 0);
    engine::GameObject& slab = world.CreateObject("slab");
    engine::MeshRenderer& renderer = slab.AddComponent<engine::MeshRenderer>();

    BlipScene() {
        renderer.sharedMaterial(&own);
        world.Step(kFrame);  // Start has run and frames are 0.125 s long
    }
};

}  // namespace

// With a duration of 0.5 s each frame adds 0.125 / 0.5 = 0.25 to t. The call itself shows 0.25, so
// t = 1 is reached three frames later.
TEST(BlipManager, OneBlipReachesTheTargetAfterItsDurationAndReturnsAsLongAfter) {
    BlipScene s;
    auto& target = Look(s.world, "target", {1, 0.5f, 0.25f, 1}, 2);
    auto& blip = s.slab.AddComponent<BlipManager>();
    blip.blipToMat = &target;
    blip.blipDuration = 0.5f;
    // The manager finds its renderer during this frame; a blip asked for earlier would have
    // nothing to write to.
    s.world.Step(kFrame);
    ASSERT_TRUE(blip.useMeshRenderer);

    blip.ColorBlipOnce();  // the first blend happens at once, then one per frame
    // The last value passes 1: the run ends on the first frame beyond the target, and that frame
    // still shows the full target look. The glow is therefore compared with t capped at 1.
    const float towards[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
    for (float t : towards) {
        ExpectLook(s.renderer, Blend(s.own, target, t), "towards, t = " + std::to_string(t));
        EXPECT_NEAR(s.renderer.material()->GetFloat("_Glow"), 2 * std::min(t, 1.0f), 1e-5f);
        s.world.Step(kFrame);
    }
    // The way back starts at t = 0, one frame after the overshoot, so the target look is seen once
    // more before it fades.
    const float back[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
    for (float t : back) {
        ExpectLook(s.renderer, Blend(target, s.own, t), "back, t = " + std::to_string(t));
        s.world.Step(kFrame);
    }
    // Over: nothing writes the material any more.
    s.renderer.material()->color = {0.3f, 0.3f, 0.3f, 1};
    // A blip still running would overwrite the grey during this frame.
    s.world.Step(kFrame);
    ExpectLook(s.renderer, {0.3f, 0.3f, 0.3f, 1}, "after the blip");
    EXPECT_EQ(s.own.color, (engine::Color{0, 0, 0, 1})) << "the shared material is never touched";
}

// The own look is black and the target white, so the red channel is the blend factor itself and
// can be compared with plain numbers.
TEST(BlipManager, APulseReturnsToTheOwnLookHalfASecondAfterItEnds) {
    BlipScene s;
    auto& target = Look(s.world, "target", {1, 1, 1, 1}, 1);
    auto& blip = s.slab.AddComponent<BlipManager>();
    blip.blipToMat = &target;
    blip.blipDuration = 1.0f;
    blip.repeatedBlippingSpeed = 5;
    s.world.Step(kFrame);

    blip.ColorBlippingRepeatedly();
    // The sine runs from -1 to 1; adding 1 and halving brings it to 0 to 1. No frame passes
    // between the call and this line, so both read the same game time.
    float expected = (std::sin(engine::Time::time() * 5.0f) + 1) / 2;
    EXPECT_NEAR(s.renderer.material()->color.r, expected, 1e-5f) << "the pulse follows the game time";
    for (int i = 0; i < 8; ++i) s.world.Step(kFrame);  // the pulse's second
    // The return takes 0.5 s even though blipDuration is 1: three frames give t = 0.75, which
    // leaves 1 - 0.75 = 0.25 of the white. It starts from the full target look, not from wherever
    // the wave stood.
    for (int i = 0; i < 3; ++i) s.world.Step(kFrame);
    EXPECT_NEAR(s.renderer.material()->color.r, 0.25f, 1e-5f) << "on its way back from the target look";
    s.world.Step(kFrame);
    ExpectLook(s.renderer, s.own.color, "back after 0.5 s");
}

TEST(BlipManager, TakesTheSkinnedRendererWhenThereIsNoPlainOneAndSaysSoWhenThereIsNeither) {
    engine::World world;
    auto& character = world.CreateObject("character");
    auto& skin = character.AddComponent<engine::SkinnedMeshRenderer>();
    auto& onSkin = character.AddComponent<BlipManager>();
    auto& bare = world.CreateObject("bare");
    bare.AddComponent<BlipManager>();
    std::vector<std::string> errors;
    // The sink holds `errors` by reference, so it has to be removed before the test returns. The
    // message arrives as a view and is copied into a string to be kept.
    int sink = engine::AddLogSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Error) errors.emplace_back(m);
    });
    engine::SetLogQuiet(true);
    world.Step();
    engine::SetLogQuiet(false);
    engine::RemoveLogSink(sink);

    EXPECT_TRUE(onSkin.useSkinnedMeshRenderer);
    EXPECT_FALSE(onSkin.useMeshRenderer) << "a skinned renderer is not taken for a plain one";
    EXPECT_EQ(onSkin.skinnedMeshRenderer.lookup(), &skin);
    // Stops the test here if the count is wrong, since the next line indexes the list. One error
    // also means that the skinned character did not complain.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "No mesh renderer set on bare");
}

// Each step adds 0.125 to t per frame. Red takes frames 0 to 8 and waits on 9, green takes 10 to
// 18, the hold 19 to 22, and blue 23 to 32.
TEST(BlipManager_Chained, AChainStepsThroughItsLooksFromTheStartLookAndHoldsBeforeTheLast) {
    BlipScene s;
    auto& red = Look(s.world, "red", {1, 0, 0, 1}, 0);
    auto& green = Look(s.world, "green", {0, 1, 0, 1}, 0);
    auto& blue = Look(s.world, "blue", {0, 0, 1, 1}, 0);
    auto& chain = s.slab.AddComponent<BlipManager_Chained>();
    chain.blipToMat = {&red, &green, &blue};
    chain.matTransitionDuration = 1;
    chain.lastMatDelay = 0.5f;
    s.world.Step(kFrame);

    // Frame by frame (0.125 s): a step blends for nine frames (the last passes t = 1), then waits
    // one frame; before the last step the look holds for 0.5 s and then starts again from black.
    std::vector<engine::Color> seen;
    chain.ColorBlipRunner();
    EXPECT_TRUE(chain.blipInProgress);
    // Index 0 is the look straight after the call, so seen[n] is the look after n frames.
    seen.push_back(s.renderer.material()->color);
    chain.ColorBlipRunner();  // ignored: the run goes on as it was
    for (int frame = 1; frame <= 34; ++frame) {
        s.world.Step(kFrame);
        seen.push_back(s.renderer.material()->color);
        // Frame 33 is the wait after the last step, when the run still counts as in progress;
        // frame 34 ends it.
        if (frame == 33) {
            EXPECT_TRUE(chain.blipInProgress);
        }
    }
    EXPECT_FALSE(chain.blipInProgress);

    const engine::Color black = s.own.color;
    auto expect = [&](int frame, const engine::Color& c, const char* what) {
        EXPECT_NEAR(seen[frame].r, c.r, 1e-5f) << what << " (frame " << frame << ")";
        EXPECT_NEAR(seen[frame].g, c.g, 1e-5f) << what << " (frame " << frame << ")";
        EXPECT_NEAR(seen[frame].b, c.b, 1e-5f) << what << " (frame " << frame << ")";
    };
    expect(0, engine::Color::Lerp(black, red.color, 0.125f), "the first blend at once");
    expect(3, engine::Color::Lerp(black, red.color, 0.5f), "half way to red");
    expect(7, red.color, "red after 1 s");
    // Blending from the look before would still show 0.875 of red here. Starting from black leaves
    // red at 0 and green at 0.125.
    expect(10, engine::Color::Lerp(black, green.color, 0.125f), "the next step starts from the start look");
    expect(17, green.color, "green");
    for (int f = 18; f <= 22; ++f) expect(f, green.color, "held before the last step");
    // After the hold the first blend is at t = 0, unlike the earlier steps, which open at 0.125.
    // So half way comes four frames later, at 27.
    expect(23, black, "the last step starts from the start look");
    expect(27, engine::Color::Lerp(black, blue.color, 0.5f), "half way to blue");
    expect(31, blue.color, "blue");
    expect(34, blue.color, "and it stays");

    // After the chain it runs again from the first look.
    chain.ColorBlipRunner();
    EXPECT_TRUE(chain.blipInProgress);
    // The start look is taken anew for each run. The renderer stood at blue, so the first blend
    // gives 0.125 of red and 1 - 0.125 = 0.875 of blue.
    EXPECT_NEAR(s.renderer.material()->color.r, 0.125f, 1e-5f) << "from blue towards red again";
    EXPECT_NEAR(s.renderer.material()->color.b, 0.875f, 1e-5f);
}

// The flag has to be clear when the call returns, with no frame in between: a run in progress
// makes further calls do nothing, so a flag left set would block the chain.
TEST(BlipManager_Chained, AnEmptyChainEndsAtOnce) {
    BlipScene s;
    auto& chain = s.slab.AddComponent<BlipManager_Chained>();
    s.world.Step(kFrame);
    chain.ColorBlipRunner();
    EXPECT_FALSE(chain.blipInProgress);
}

TEST(BlipManager_Chained, TheManualSwitchTurnsOnOnceAndOffOntoTheOffLook) {
    BlipScene s;
    auto& off = Look(s.world, "off", {0.2f, 0.2f, 0.2f, 1}, 0);
    auto& on = Look(s.world, "on", {1, 1, 0, 1}, 3);
    auto& chain = s.slab.AddComponent<BlipManager_Chained>();
    // The switch blends to entry 1 when turned on and rests on entry 0 when off, which is what
    // blipMatCounter shows below.
    chain.blipToMat = {&off, &on, &off};
    chain.matTransitionDuration = 1;
    s.world.Step(kFrame);

    chain.ManualBlipOn();
    // The call already blended once, so four more frames give 5 * 0.125 = 0.625.
    for (int i = 0; i < 4; ++i) s.world.Step(kFrame);
    ExpectLook(s.renderer, Blend(s.own, on, 0.625f), "five frames into the switch");
    chain.ManualBlipOn();  // already on: nothing restarts
    s.world.Step(kFrame);
    ExpectLook(s.renderer, Blend(s.own, on, 0.75f), "the first switch goes on undisturbed");
    for (int i = 0; i < 4; ++i) s.world.Step(kFrame);
    ExpectLook(s.renderer, on.color, "on");
    EXPECT_EQ(chain.blipMatCounter, 1);

    chain.ManualBlipOff();
    // One blend in the call and nine frames bring t to 1.25, past the end of the 1 s transition.
    for (int i = 0; i < 9; ++i) s.world.Step(kFrame);
    ExpectLook(s.renderer, off.color, "off again");
    EXPECT_FLOAT_EQ(s.renderer.material()->GetFloat("_Glow"), 0.0f);
    EXPECT_FALSE(chain.blipOn);
    EXPECT_EQ(chain.blipMatCounter, 0);
}

TEST(BlipManager_Chained, ACustomStartLookIsShownAtOnceAndFramesTheChain) {
    BlipScene s;
    auto& first = Look(s.world, "first", {1, 0, 0, 1}, 0);
    auto& middle = Look(s.world, "middle", {0, 1, 0, 1}, 0);
    auto& custom = Look(s.world, "custom", {0.5f, 0, 1, 1}, 0);
    auto& chain = s.slab.AddComponent<BlipManager_Chained>();
    chain.blipToMat = {&first, &middle, &first};
    s.world.Step(kFrame);

    chain.SetCustomMat(&custom);
    ExpectLook(s.renderer, custom.color, "shown at once");
    // The first and last entries are replaced and the middle one stays. The comparison is by
    // address, so another material of the same colour would fail.
    EXPECT_EQ(chain.blipToMat, (std::vector<engine::Material*>{&custom, &middle, &custom}));
}

// At 0.25 per frame the whole chain, hold included, is over by frame 22, so the 2 + 30 frames
// stepped here cover it to its end.
TEST(BlipManager_Chained, TheFramesOfARunningChainAllocateNothing) {
    BlipScene s;
    auto& red = Look(s.world, "red", {1, 0, 0, 1}, 1);
    auto& green = Look(s.world, "green", {0, 1, 0, 1}, 2);
    auto& chain = s.slab.AddComponent<BlipManager_Chained>();
    chain.blipToMat = {&red, &green, &red};
    chain.matTransitionDuration = 0.5f;
    chain.lastMatDelay = 0.5f;
    s.world.Step(kFrame);
    chain.ColorBlipRunner();
    s.world.Step(kFrame);
    s.world.Step(kFrame);
    // Counting begins here, so whatever the first start and its first two frames allocate is left
    // out. The second counter allows no such warm-up.
    testing_support::AllocationCounter counter;
    for (int i = 0; i < 30; ++i) s.world.Step(kFrame);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_FALSE(chain.blipInProgress);
    // The next landing's run takes nothing either, from the call that starts it on.
    testing_support::AllocationCounter again;
    chain.ColorBlipRunner();
    for (int i = 0; i < 30; ++i) s.world.Step(kFrame);
    EXPECT_EQ(again.count(), 0u);
    EXPECT_FALSE(chain.blipInProgress);
}
