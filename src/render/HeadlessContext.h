#pragma once
// A GL 3.3 core context with no window and no window system, made straight on EGL (Mesa's
// surfaceless platform, or the default display where that is missing): frames are drawn into a
// Framebuffer of their own. Unlike SDL's offscreen window it needs no video library, so a front
// end that only draws offscreen links none and the GL driver loads into a small process: the
// driver's symbols are looked up through every library the process has already loaded.
#include <stdexcept>

namespace render {

// Raised when no context can be had; the message says why in one line.
class ContextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the GL driver into the process as the first context made in it would, and keeps it loaded,
// so that a window's context made afterwards finds it there. On a software renderer loading it is
// most of what that first context costs, and needs no window: a caller runs this on a thread of
// its own while it connects to the display. Does nothing where headless EGL is missing.
void LoadGlDriver();

class HeadlessContext {
public:
    // Made and current on the calling thread.
    HeadlessContext();
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Current on the calling thread; the thread it was current on must have let it go first.
    void MakeCurrent();
    // No longer current on the calling thread, so another thread may take it.
    void LetGo();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace render
