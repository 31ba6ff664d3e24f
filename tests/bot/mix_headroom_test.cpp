// What a player hears through a whole level stays clear of clipping: the music and every effect on
// top of each other, rendered through OpenAL's loopback device while the lanes bot plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/backends/OpenALAudio.h"
#include "support/GameLevel.h"

namespace {

struct Heard {
    float peak = 0;
    double loudestAt = 0;
};

Heard PlayAndListen(int level, double seconds) {
    Heard h;
    auto owned = engine::backends::OpenALAudio::OpenLoopback(48000);
    if (!owned) return h;
    testing_support::GameLevel played({.level = level, .audio = std::move(owned), .until = testing_support::Until::Loaded});
    engine::World& world = played.world;
    auto& audio = static_cast<engine::backends::OpenALAudio&>(*played.audio);
    {
        played.Start(0);
        played.Steer();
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
        played.LetGo();
        engine::TouchInput::For(world).driver = nullptr;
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
