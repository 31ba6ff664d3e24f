// `rungs shot` renders the game headless: the picture shows the track under the runner, the sky
// above, ladder parts in their colours and the interface's text, and the same arguments give the
// same bytes. The shot's world is built again in the test to know where things are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/GameScene.h"
#include "support/GameLevel.h"
#include "support/RenderSupport.h"

using namespace engine;
using render_test::Picture;
using render_test::Rgb;

namespace {

namespace fs = std::filesystem;

// A status of -1 means that no normal exit was seen, so it matches neither the 0 nor the 2 the
// tests expect.
struct Outcome {
    int status = -1;
    std::string err;
};

// The process id keeps test processes running side by side out of each other's files. Within one
// process each call gives the same directory, so tests need different file names.
fs::path TempDir() {
    fs::path dir = fs::temp_directory_path() / ("rungs_shot_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// The shell splits args, so callers put their own quotes around paths. Each call overwrites the
// same stderr.txt, which is why the text is read into the result before returning.
Outcome Rungs(const std::string& args) {
    const fs::path errFile = TempDir() / "stderr.txt";
    const std::string cmd = std::string("'") + RUNGS_BINARY + "' " + args + " 2>'" + errFile.string() + "'";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    // std::system gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
    // and the macro turns it back into 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

// A file that cannot be opened gives an empty string, and two of those compare equal. Callers
// therefore assert that the commands succeeded before comparing.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded and
// the test goes on with whatever the picture holds.
Picture Load(const fs::path& p) {
    Picture pic;
    std::string error;
    EXPECT_TRUE(render::ReadPng(p, pic.width, pic.height, pic.rgba, error)) << error;
    return pic;
}

// The renderer nearest along a ray among the mesh renderers' boxes.
const MeshRenderer* FirstHit(const World& world, const Ray& ray) {
    const MeshRenderer* best = nullptr;
    float bestT = 1e30f;
    for (auto& o : world.objects()) {
        if (!o->alive() || !o->activeInHierarchy()) continue;
        for (auto* r : o->GetComponents<MeshRenderer>()) {
            if (!r->enabled()) continue;
            const Bounds b = r->bounds();
            // The ray is clipped against the box one axis at a time, and [t0, t1] is the stretch
            // still inside. Starting at 0 drops what lies behind the origin, and an origin inside
            // a box counts as a hit at 0.
            float t0 = 0, t1 = 1e30f;
            bool hit = true;
            for (int i = 0; i < 3 && hit; ++i) {
                const float d = ray.direction[i];
                const float lo = b.min()[i] - ray.origin[i], hi = b.max()[i] - ray.origin[i];
                // A ray almost parallel to this pair of faces would divide by nearly zero. It can
                // only hit if its origin already lies between them, which leaves the stretch
                // unchanged.
                if (std::fabs(d) < 1e-6f) {
                    hit = lo <= 0 && hi >= 0;
                    continue;
                }
                float a = lo / d, c = hi / d;
                // A negative direction meets the far face first: lo -4 and hi -2 with d -1 give 4
                // and 2, swapped to 2 and 4.
                if (a > c) std::swap(a, c);
                t0 = std::max(t0, a);
                t1 = std::min(t1, c);
                // If x allows 2 to 4 and y allows 5 to 6, t0 becomes 5 and t1 stays 4, so the ray
                // misses the box.
                hit = t0 <= t1;
            }
            if (hit && t0 < bestT) {
                bestT = t0;
                best = r;
            }
        }
    }
    return best;
}

// The size is also written out as 320x180 in the command below. Both must agree, or the rebuilt
// camera and the picture no longer share coordinates.
constexpr int kW = 320, kH = 180;

TEST(Shot, TheFirstLevelShowsTrackSkyLadderColoursAndTheInterface) {
    const fs::path out = TempDir() / "small.png";
    const Outcome run = Rungs("shot --level 0 --at 2 --size 320x180 --out '" + out.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture pic = Load(out);
    ASSERT_EQ(pic.width, kW);
    ASSERT_EQ(pic.height, kH);

    // The same world, played the same way, tells what the picture should show.
    testing_support::GameLevel level({.width = kW, .height = kH, .until = testing_support::Until::SetUp});
    World& world = level.world;
    // The 2 has to match --at 2 above, because the camera and the track are compared at that same
    // moment.
    game::PlayHeadless(world, 2);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);

    // Under the bottom centre lies the track, in its own colour.
    const MeshRenderer* ground = FirstHit(world, cam->ScreenPointToRay({kW / 2.0f, 4}));
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->drawnMaterial(), nullptr);
    const Rgb bottom = pic.AtScreen(kW / 2, 4);
    EXPECT_TRUE(render_test::SameHueUnderLight(bottom, ground->drawnMaterial()->color))
        << "bottom centre " << bottom.r << "," << bottom.g << "," << bottom.b << " on " << ground->gameObject().name;

    // The top left is sky: between the horizon's fog colour and the camera's sky colour.
    const Rgb sky = pic.AtScreen(3, kH - 3);
    const Color zenith = cam->backgroundColor, horizon = RenderSettings::Current().fogColor;
    // The sky may be any blend of the two colours, so 21 blends in steps of 0.05 are tried and the
    // nearest one counts.
    float best = 1;
    for (int i = 0; i <= 20; ++i) {
        const Color c = Color::Lerp(horizon, zenith, static_cast<float>(i) / 20);
        best = std::min(best, render_test::Distance(sky, {c.r, c.g, c.b}));
    }
    EXPECT_LT(best, 0.03f) << "top left " << sky.r << "," << sky.g << "," << sky.b;

    // Ladder parts in at least one of the four ladder colours, below the counters.
    struct Family { const char* name; float hueLo, hueHi; };
    // Hues are in degrees. The ranges leave gaps, so a pixel at 42 counts as neither orange nor
    // yellow.
    const Family families[] = {{"blue", 210, 250}, {"orange", 14, 40}, {"green", 100, 160}, {"yellow", 44, 64}};
    int familiesSeen = 0;
    for (const Family& f : families) {
        // Count works in image rows from the top, so starting at kH / 3 leaves out the upper 60
        // rows.
        const int n = pic.Count(0, kH / 3, kW, kH, [&](const Rgb& px) {
            return px.saturation() > 0.55f && px.brightness() > 0.2f && px.hue() >= f.hueLo && px.hue() <= f.hueHi;
        });
        familiesSeen += n >= 12 ? 1 : 0;
    }
    EXPECT_GE(familiesSeen, 1);

    // The level label's text: light glyph pixels and the darker plate behind them.
    const Text* levelLabel = nullptr;
    // rfind with position 0 tests only the start of the text. The loop does not stop at a match,
    // so the last matching label is the one used.
    for (Text* t : world.FindObjectsOfType<Text>())
        if (t->text().rfind("LEVEL", 0) == 0 || t->text().rfind("Level", 0) == 0) levelLabel = t;
    ASSERT_NE(levelLabel, nullptr);
    const Rect r = levelLabel->GetComponent<RectTransform>()->screenRect();
    const int x0 = static_cast<int>(r.x), x1 = static_cast<int>(r.x + r.width);
    // The rectangle's y runs up from the bottom while image rows run down. With y 150 and height
    // 20, the rows go from 180 - 170 = 10 to 180 - 150 = 30.
    const int y0 = kH - static_cast<int>(r.y + r.height), y1 = kH - static_cast<int>(r.y);  // image rows
    const int glyph = pic.Count(x0, y0, x1, y1, [](const Rgb& px) { return px.brightness() > 0.8f; });
    // Pixels with a brightness from 0.65 to 0.8 count as neither glyph nor plate.
    const int plate = pic.Count(x0, y0, x1, y1, [](const Rgb& px) { return px.brightness() < 0.65f; });
    EXPECT_GE(glyph, 10);
    EXPECT_GE(plate, 15);
}

TEST(Shot, TheSameArgumentsGiveTheSameBytesAtTheDefaultSize) {
    const fs::path a = TempDir() / "a.png", b = TempDir() / "b.png";
    ASSERT_EQ(Rungs("shot --level 0 --at 2 --out '" + a.string() + "'").status, 0);
    ASSERT_EQ(Rungs("shot --level 0 --at 2 --out '" + b.string() + "'").status, 0);
    const Picture pic = Load(a);
    EXPECT_EQ(pic.width, 1280);
    EXPECT_EQ(pic.height, 720);
    EXPECT_EQ(Bytes(a), Bytes(b));
    // Later in the run the picture has moved on.
    const fs::path c = TempDir() / "c.png";
    ASSERT_EQ(Rungs("shot --level 0 --at 3 --size 320x180 --out '" + c.string() + "'").status, 0);
    // The earlier pictures are 1280x720 and would differ from c by size alone. A new shot at 2
    // seconds in the small size leaves time as the only difference.
    const fs::path d = TempDir() / "d.png";
    ASSERT_EQ(Rungs("shot --level 0 --at 2 --size 320x180 --out '" + d.string() + "'").status, 0);
    EXPECT_NE(Bytes(c), Bytes(d));
}

TEST(Shot, TheLanesBotSteersTheRunAShotShowsAndNoBotIsTheDefault) {
    const fs::path straight = TempDir() / "straight.png", none = TempDir() / "none.png", lanes = TempDir() / "lanes.png";
    const std::string at = "shot --level 1 --at 12 --size 320x180 ";
    ASSERT_EQ(Rungs(at + "--out '" + straight.string() + "'").status, 0);
    ASSERT_EQ(Rungs(at + "--bot none --out '" + none.string() + "'").status, 0);
    ASSERT_EQ(Rungs(at + "--bot lanes --out '" + lanes.string() + "'").status, 0);
    EXPECT_EQ(Bytes(straight), Bytes(none));
    // Without this check, a --bot option that was accepted and then ignored would pass the test.
    EXPECT_NE(Bytes(straight), Bytes(lanes)) << "twelve seconds of steering change the picture";
}

TEST(Shot, BadArgumentsAreRefusedWithTheReason) {
    const std::string out = (TempDir() / "bad.png").string();
    struct Case { std::string args; std::string mentions; };
    // The first seven cases fail on their arguments. The last two have valid arguments and fail
    // only when the picture is written, so they use time 0 and a tiny size. The nan case matters
    // because every ordering comparison with nan is false, so a plain test for a negative time
    // would let it through.
    const Case cases[] = {
        {"shot --level 0 --at 1 --size 0x0 --out '" + out + "'", "--size"},
        {"shot --level 0 --at 1 --size wide --out '" + out + "'", "--size"},
        {"shot --level -1 --at 1 --out '" + out + "'", "--level"},
        {"shot --level 0 --at -2 --out '" + out + "'", "--at"},
        {"shot --level 0 --at nan --out '" + out + "'", "--at"},
        {"shot --level 0 --at 1", "--out"},
        {"shot --level 0 --at 1 --bot wander --out '" + out + "'", "--bot"},
        {"shot --level 0 --at 0 --size 32x32 --out '" + (TempDir() / "no" / "such" / "dir.png").string() + "'",
         "dir.png"},
        {"shot --level 0 --at 0 --size 32x32 --out /dev/full", "/dev/full"},  // a full disk
    };
    for (const Case& c : cases) {
        const Outcome run = Rungs(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.args << "\n" << run.err;
    }
    // The refused cases that name an output share this one path, so a single check covers them
    // all.
    EXPECT_FALSE(fs::exists(out));
}

TEST(Play, WithoutADisplayItSaysSoInOneLineAndPlaysHeadless) {
    const fs::path data = TempDir() / "play-data";
    // The display variables removed, whatever the machine has.
    const fs::path errFile = TempDir() / "play.txt";
    // The variables must be removed in front of the binary, which the Rungs helper has no place
    // for, so the command is built here. Only standard error is kept.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + std::string(RUNGS_BINARY) +
                            "' play --window 160x90 --data-dir '" + data.string() + "' >/dev/null 2>'" + errFile.string() + "'";
    const int raw = std::system(cmd.c_str());
    // Falling back to headless play counts as success, so the exit status is 0.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    std::ifstream in(errFile);
    const std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("headless"), std::string::npos) << err;
    // One line of its own (debug builds add the game's debug lines below it).
    std::size_t own = 0;
    // Stepping one past each match keeps find from returning the same place again, and npos ends
    // the loop before the step.
    for (std::size_t at = 0; (at = err.find("rungs play:", at)) != std::string::npos; ++at) ++own;
    EXPECT_EQ(own, 1u) << err;
}

}  // namespace
