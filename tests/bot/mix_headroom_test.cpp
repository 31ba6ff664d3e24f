// What a player hears through a whole level stays clear of clipping: the music and every effect on
// top of each other, rendered through OpenAL's loopback device while the lanes bot plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bot/LaneBot.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Rendering.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"
#include "game/GameScene.h"

namespace {

struct Heard {
    float peak = 0;
    double loudestAt = 0;
};

Heard PlayAndListen(int level, double seconds) {
    Heard h;
    engine::World world;
    world.MakeCurrent();
    auto owned = engine::backends::OpenALAudio::OpenLoopback(48000);
    if (!owned) return h;
    auto& audio = static_cast<engine::backends::OpenALAudio&>(engine::Audio::SetBackend(std::move(owned)));
    {
        game::SetUpWorld(world, {RUNGS_CONTENT_DIR, level});
        world.LoadScene(0);
        engine::TouchInput& input = engine::TouchInput::For(world);
        engine::InputScript script;
        script.Tap(world.time(), game::TapToStartPoint());
        script.AttachTo(input);
        auto bot = game::LaneBot::Attach(world, input);
        std::vector<float> out;
        int frames = 0;
        while (world.time() < seconds) {
            world.Step();
            const int due = static_cast<int>(std::lround(world.time() * 48000)) - frames;
            out.resize(static_cast<std::size_t>(std::max(0, due)) * 2);
            if (due > 0) audio.RenderSamples(out.data(), due);
            frames += std::max(0, due);
            for (float s : out)
                if (std::fabs(s) > h.peak) h.peak = std::fabs(s), h.loudestAt = world.time();
        }
        bot.reset();
        input.driver = nullptr;
    }
    return h;
}

}  // namespace

// Level 0 has the tallest ladder: the end climb drops every part at once.
TEST(MixHeadroom, AWholeLevelWithItsClimbsAndItsFlightPeaksUnderMinusOneDecibel) {
    const Heard h = PlayAndListen(0, 70);
    if (h.peak == 0) GTEST_SKIP() << "OpenAL Soft's loopback device is needed for this test";
    const float dbfs = 20 * std::log10(h.peak);
    EXPECT_LT(dbfs, -1.0f) << "peak " << h.peak << " at " << h.loudestAt << " s";
}
