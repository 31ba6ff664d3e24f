// The game in a browser page (web/index.html hosts it): the same scene, renderer and sound as
// `rungs play`, with the four things a page does its own way. The frame loop returns to the
// browser after every frame; the window is the page's canvas, following its size; the data
// directory lives in the browser's IndexedDB, loaded before the game starts and written back by
// the page every few seconds and when it is hidden; and the sound starts on the first tap, as
// browsers allow. The page reads the game's state and timings through rungs_web_status.
//
// For the browser test, rungs_web_coach(1) has the lanes bot watch the run and name the lane it
// would steer to (it touches nothing: its finger is a pretend one), so a test that drags through
// the browser's own touch events can play a level that needs steering.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <fmt/format.h>
#include <malloc.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/BoolValue.h"
#include "core/IntValue.h"
#include "engine/Audio.h"
#include "engine/DataDirectory.h"
#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Rendering.h"
#include "engine/StoredSettings.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backends/OpenALAudio.h"
#include "player/VellManualTranslate.h"
#include "bot/LaneBot.h"
#include "game/CharacterTemplate.h"
#include "game/GameScene.h"
#include "progression/DataCenter.h"
#include "render/GameRenderer.h"
#include "render/Window.h"
#include "web/WebHaptics.h"

namespace {

constexpr const char* kDataDir = "/data";        // mounted on IndexedDB by main
constexpr const char* kContentDir = "/content";  // packed into the page's data file

struct Page {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<engine::World> world;
    double last = 0;
    double firstFrameAt = -1;  // ms since the page's navigation began
    // World::Step's own time, summed, for the page's figures, and the last steps' times one by
    // one for their median (a mean follows the few long steps: a level's build, a collection).
    double stepMs = 0, stepMaxMs = 0;
    long long steps = 0;
    static constexpr std::size_t kStepsKept = 16384;  // over four minutes at 60 frames a second
    std::vector<float> stepTimes = std::vector<float>(kStepsKept), sorted;
    std::string status;
    // The coach's pretend input: never the world's, so what its finger does reaches no one.
    std::unique_ptr<engine::TouchInput> coachInput;
    std::unique_ptr<game::LaneBot> coach;
};
Page* page = nullptr;

EM_JS(void, ReportError, (const char* text), {
    const t = UTF8ToString(text);
    if (Module.rungsError) Module.rungsError(t); else console.error(t);
});
EM_JS(void, ReportFirstFrame, (), {
    performance.mark('rungs-first-frame');
    if (Module.rungsFirstFrame) Module.rungsFirstFrame();
});
EM_JS(double, CanvasCssWidth, (), { return Module.canvas.clientWidth || window.innerWidth; });
EM_JS(double, CanvasCssHeight, (), { return Module.canvas.clientHeight || window.innerHeight; });

// The save the game makes as it quits, for a page that may be closed next.
void SaveNow(engine::World& world) {
    if (auto* store = world.FindObjectOfType<DataSystem::DataCenter>()) store->SaveUsingSaveDataHolder();
    engine::StoredSettings::Current().Save();
}

void Frame(void* arg) {
    Page& p = *static_cast<Page*>(arg);
    engine::World& world = *p.world;
    engine::TouchInput& input = engine::TouchInput::For(world);
    // Esc or the page going away: nothing to quit in a page, but what was gained is kept.
    if (!p.window->PumpEvents(input)) SaveNow(world);
    auto& screen = world.Singleton<engine::Screen>();
    screen.width = p.window->width();
    screen.height = p.window->height();

    // Its pretend finger presses only where no interface lies, and those presses go nowhere.
    if (p.coach) p.coachInput->Input();
    const double now = emscripten_get_now();
    const double frameTime = std::clamp((now - p.last) / 1000.0, 0.0, 0.1);
    p.last = now;
    world.Step(frameTime);
    const double spent = emscripten_get_now() - now;
    p.stepMs += spent;
    p.stepMaxMs = std::max(p.stepMaxMs, spent);
    p.stepTimes[static_cast<std::size_t>(p.steps) % Page::kStepsKept] = static_cast<float>(spent);
    ++p.steps;
    p.window->Present();
    if (p.firstFrameAt < 0) {
        p.firstFrameAt = emscripten_get_now();
        ReportFirstFrame();
    }
}

int IntAsset(engine::World& w, const char* name) {
    const auto* v = w.assets().Find<DataSystem::IntValue>(name);
    return v ? v->Value : 0;
}

// What the page's screen shows: "start", "run", "win" or "fail".
const char* Showing(engine::World& w) {
    if (w.Find("EndScreen")) return w.Find("FailScreen") ? "fail" : "win";
    if (w.Find("TapToStart")) return "start";
    return "run";
}

}  // namespace

extern "C" {

// Called by main once the data directory has been read from IndexedDB.
EMSCRIPTEN_KEEPALIVE void rungs_web_start() {
    auto p = std::make_unique<Page>();
    try {
        const double cssWidth = CanvasCssWidth(), cssHeight = CanvasCssHeight();
        p->window = std::make_unique<render::Window>(render::WindowOptions{
            std::max(16, static_cast<int>(cssWidth)), std::max(16, static_cast<int>(cssHeight)), false, false, "rungs"});
        p->world = std::make_unique<engine::World>();
        engine::World& world = *p->world;
        auto& screen = world.Singleton<engine::Screen>();
        screen.width = p->window->width();
        screen.height = p->window->height();
        screen.dpi = 96.0f * static_cast<float>(emscripten_get_device_pixel_ratio());
        engine::UseDataDirectory(engine::ResolveDataDirectory(kDataDir));
        engine::Audio::SetBackend(engine::backends::OpenALAudio::OpenDevice());
        if (auto motor = web::WebHaptics::Open()) engine::Haptics::SetBackend(std::move(motor));
        world.AddSystem(std::make_unique<render::GameRenderer>());
        game::SetUpWorld(world, {kContentDir, -1});
        world.LoadScene(0);
    } catch (const render::WindowError& e) {
        ReportError(fmt::format("This browser gave the game no WebGL 2 context: {}", e.what()).c_str());
        return;
    } catch (const std::exception& e) {
        ReportError(fmt::format("The game could not start: {}", e.what()).c_str());
        return;
    }
    page = p.release();  // lives as long as the page
    page->last = emscripten_get_now();
    emscripten_set_main_loop_arg(Frame, page, 0, 0);
}

// On (1) or off (0): the lanes bot names the lane it would steer to in the status.
EMSCRIPTEN_KEEPALIVE void rungs_web_coach(int on) {
    if (!page) return;
    page->coach.reset();
    page->coachInput.reset();
    if (!on) return;
    page->coachInput = std::make_unique<engine::TouchInput>();
    page->coachInput->mouseIsFinger = false;
    page->coach = game::LaneBot::Attach(*page->world, *page->coachInput);
}

// The time of World::Step that a share `q` of the steps from the `from`th to before the `to`th
// (those of them still kept) take at most, in milliseconds (q 0.5: the median); 0 when there are
// none. A busy machine only makes steps longer, so the lower ones show what a step costs.
EMSCRIPTEN_KEEPALIVE double rungs_web_step_quantile(double from, double to, double q) {
    if (!page) return 0;
    const long long kept = page->steps - static_cast<long long>(Page::kStepsKept);
    const long long first = std::max({static_cast<long long>(from), kept, 0LL});
    const long long end = std::min(static_cast<long long>(to), page->steps);
    if (first >= end) return 0;
    page->sorted.clear();
    for (long long i = first; i < end; ++i) page->sorted.push_back(page->stepTimes[static_cast<std::size_t>(i) % Page::kStepsKept]);
    const auto rank = static_cast<std::ptrdiff_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(page->sorted.size() - 1));
    const auto middle = page->sorted.begin() + rank;
    std::nth_element(page->sorted.begin(), middle, page->sorted.end());
    return *middle;
}

// The page calls this before it writes the data directory back as it is hidden or closed.
EMSCRIPTEN_KEEPALIVE void rungs_web_save() {
    if (page) SaveNow(*page->world);
}

// One JSON object: what the screen shows, the progress, the character's place, the size drawn,
// the sound toggle's rectangle (pixels of the drawn size, from the top left), step timings and
// the heap.
EMSCRIPTEN_KEEPALIVE const char* rungs_web_status() {
    if (!page) return "{}";
    engine::World& w = *page->world;
    engine::Vector3 at{};
    float pendingZ = 0;
    if (const engine::GameObject* player = w.FindWithTag(game::kCharacterTag)) {
        at = player->transform().position();
        if (const auto* steering = player->GetComponent<VellManualTranslate>()) pendingZ = steering->remainingDelta.z;
    }
    engine::Rect sound{};
    if (const engine::GameObject* toggle = w.Find("Sound Toggle"))
        if (const auto* rect = toggle->GetComponent<engine::RectTransform>()) sound = rect->screenRect();
    const auto* soundOn = w.assets().Find<DataSystem::BoolValue>("soundON");
    const int height = page->window->height();
    const struct mallinfo heap = mallinfo();
    page->status = fmt::format(
        "{{\"frame\":{},\"time\":{:.3f},\"showing\":\"{}\",\"level\":{},\"crystals\":{},\"levelScore\":{},"
        "\"sound\":{},\"x\":{:.3f},\"y\":{:.3f},\"z\":{:.3f},\"width\":{},\"height\":{},"
        "\"soundButton\":[{:.1f},{:.1f},{:.1f},{:.1f}],\"firstFrameAt\":{:.1f},\"steps\":{},\"stepMs\":{:.3f},"
        "\"stepMaxMs\":{:.3f},\"heapUsed\":{},\"heapSize\":{},\"pendingZ\":{:.3f},\"coachZ\":{}}}",
        w.frameCount(), w.time(), Showing(w), IntAsset(w, "playerLevel"), IntAsset(w, "mainScore"),
        IntAsset(w, "inGameScore"), soundOn && soundOn->Value ? "true" : "false", at.x, at.y, at.z, page->window->width(),
        height, sound.x, static_cast<float>(height) - sound.y - sound.height, sound.width, sound.height,
        page->firstFrameAt, page->steps, page->stepMs, page->stepMaxMs, heap.uordblks, emscripten_get_heap_size(),
        pendingZ, page->coach ? fmt::format("{:.3f}", page->coach->targetZ()) : std::string("null"));
    return page->status.c_str();
}

}  // extern "C"

int main() {
    // The data directory is read from IndexedDB before the game starts: the save decides the
    // level it opens on.
    EM_ASM({
        FS.mkdir('/data');
        FS.mount(IDBFS, {}, '/data');
        performance.mark('rungs-main');
        FS.syncfs(true, function(err) {
            if (err) console.warn('rungs: the saved game could not be read: ' + err);
            performance.mark('rungs-save-read');
            Module._rungs_web_start();
            if (Module.rungsStarted) Module.rungsStarted();
        });
    });
    return 0;
}
