#include "render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "engine/Input.h"
#include "engine/Log.h"
#include "render/DriverScope.h"
#include "render/Shader.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak checker skips threads' local storage in a sanitizer build. After Mesa's software driver
// has loaded its shaders from its disk cache, one thread's dynamic TLS block reads as a bogus
// range and the checker itself crashes at exit (exit status 1, no report), for pictures of a
// single 64-pixel tile. Nothing of ours lives only in thread-local storage.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
#endif

namespace render {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Touch ids of SDL mapped to finger numbers.
    std::array<std::pair<SDL_FingerID, int>, 16> touches{};
    int touchCount = 0;
};

// The video system stays up once started, to the end of the process: the GL driver stays loaded
// while any context may come back.

Window::Window(const WindowOptions& o) : impl_(new Impl()) {
    DriverScope driver;
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        delete impl_;
        throw WindowError("cannot start the video system: " + why);
    }
#ifdef __EMSCRIPTEN__
    // In the browser: WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // One sample a pixel: the renderer smooths the scene's edges itself, at a fraction of what
    // multisampling costs (and of the time it adds to making the context).
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Centred in what the panels leave free rather than on the whole display, so a window sized to
    // fit that area is not pushed under a task bar.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (const auto area = o.offscreen ? std::nullopt : UsableDisplayArea();
        area && o.width <= area->width && o.height <= area->height) {
        x = area->x + (area->width - o.width) / 2;
        y = area->y + (area->height - o.height) / 2;
    }
    impl_->window = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
    if (impl_->window) impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        std::string why = SDL_GetError();
        if (impl_->window) SDL_DestroyWindow(impl_->window);
        delete impl_;
        throw WindowError("cannot create a GL 3.3 core context: " + why);
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    NoteCurrentContext(impl_->context);
    SDL_GL_SetSwapInterval(o.vsync && !o.offscreen ? 1 : 0);
    float ddpi = 0;
    if (!o.offscreen && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(impl_->window), &ddpi, nullptr, nullptr) == 0 && ddpi > 1)
        dpi_ = ddpi;
}

Window::~Window() {
    DriverScope driver;
    if (impl_->context) {
        SDL_GL_MakeCurrent(impl_->window, impl_->context);
        ReleaseSharedShaders(impl_->context);
        NoteCurrentContext(nullptr);
    }
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    delete impl_;
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void Window::Present() {
    DriverScope driver;
    SDL_GL_SwapWindow(impl_->window);
}

bool Window::PumpEvents(engine::TouchInput& input) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float dw = static_cast<float>(width()), dh = static_cast<float>(height());
    const float sx = ww > 0 ? dw / static_cast<float>(ww) : 1.0f, sy = wh > 0 ? dh / static_cast<float>(wh) : 1.0f;
    // Window points, y down, to screen pixels, y up.
    auto fromWindow = [&](int x, int y) { return engine::Vector2(static_cast<float>(x) * sx, dh - static_cast<float>(y) * sy); };
    auto fromTouch = [&](float x, float y) { return engine::Vector2(x * dw, dh - y * dh); };
    auto touchIndex = [&](SDL_FingerID id) {
        for (int i = 0; i < impl_->touchCount; ++i)
            if (impl_->touches[static_cast<std::size_t>(i)].first == id) return impl_->touches[static_cast<std::size_t>(i)].second;
        return -1;
    };

    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: keepGoing = false; break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE) keepGoing = false;
            break;
        // Touches also arrive as mouse events from SDL; those are dropped, the touch itself counts.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.MouseDown(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) input.MouseMove(fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.MouseUp(fromWindow(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
            if (touchIndex(e.tfinger.fingerId) < 0 && impl_->touchCount < static_cast<int>(impl_->touches.size())) {
                const int index = input.FreeIndex();
                impl_->touches[static_cast<std::size_t>(impl_->touchCount++)] = {e.tfinger.fingerId, index};
                input.FingerDown(index, fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (int index = touchIndex(e.tfinger.fingerId); index >= 0)
                input.FingerMove(index, fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            for (int i = 0; i < impl_->touchCount; ++i) {
                auto& t = impl_->touches[static_cast<std::size_t>(i)];
                if (t.first != e.tfinger.fingerId) continue;
                input.FingerUp(t.second, fromTouch(e.tfinger.x, e.tfinger.y));
                t = impl_->touches[static_cast<std::size_t>(--impl_->touchCount)];
                break;
            }
            break;
        default: break;
        }
    }
    return keepGoing;
}

std::string Window::NoDisplayReason() {
#if defined(__linux__)
    // Without these SDL falls back to its offscreen driver, which shows nothing.
    const char* x11 = std::getenv("DISPLAY");
    const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (!chosen && !x11 && !wayland) return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // Only DISPLAY is set: X is the one display there can be, so an X server that does not answer
    // is the reason, rather than the offscreen driver SDL would fall back to.
    const bool onlyX = !chosen && !wayland;
    if (onlyX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#else
    const char* x11 = nullptr;
    const bool onlyX = false;
#endif
    int failed = 0;
    {
        // The fallbacks SDL tries print lines of their own (XDG_RUNTIME_DIR...): ours says it once.
        engine::StderrToDebugLog quiet("video: ");
        failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (failed != 0) {
        if (onlyX)
            return fmt::format("cannot connect to the X display \"{}\" (DISPLAY is set, but no X server answers there: {})",
                               x11, SDL_GetError());
        return std::string("no display (") + SDL_GetError() + ")";
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string why;
    if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy")
        why = std::string("no display (only SDL's ") + (driver ? driver : "missing") + " video driver is available)";
    // A display that answered stays open for the window: closing the X connection and opening it
    // again at once failed about one launch in six ("x11 not available"). Without one, the video
    // system closes, so the offscreen driver can start in its place.
    if (!why.empty()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return why;
}

std::optional<DisplayArea> Window::UsableDisplayArea() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy") return std::nullopt;
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return DisplayArea{r.x, r.y, r.w, r.h};
}

}  // namespace render
