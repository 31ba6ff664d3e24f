#pragma once
// The game's window and its GL 3.3 core context through SDL2, or, offscreen, a hidden window on
// SDL's offscreen video driver (EGL, Mesa's software GL), so frames render with no display. The
// event pump turns mouse and touch into fingers of the engine input (the mouse is a finger).
#include <optional>
#include <stdexcept>
#include <string>

namespace engine { class TouchInput; }

namespace render {

// Raised when no window or context can be had; the message says why in one line.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A rectangle of a display, in window points (the units of a window's size).
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // hidden, on the offscreen driver: no display needed
    bool vsync = true;
    std::string title = "rungs";
};

class Window {
public:
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size in pixels of what is drawn (larger than the window's size on high-density screens).
    int width() const;
    int height() const;
    float dpi() const { return dpi_; }

    // Shows the frame drawn into the default framebuffer.
    void Present();
    // Takes the pending events: fingers go to `input`; false once quitting was asked for (Esc or
    // closing the window).
    bool PumpEvents(engine::TouchInput& input);

    // A one-line reason when no display can be opened, empty when one can.
    static std::string NoDisplayReason();
    // The part of the display a window opens on that it may take (less panels and docks), once a
    // display has answered (NoDisplayReason came back empty); none without one or when the display
    // does not say. Window decorations are not taken off.
    static std::optional<DisplayArea> UsableDisplayArea();

private:
    struct Impl;
    Impl* impl_ = nullptr;
    float dpi_ = 96;
};

}  // namespace render
