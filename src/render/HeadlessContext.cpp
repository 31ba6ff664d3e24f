#include "render/HeadlessContext.h"

// The browser has no EGL of its own: its context comes from the page.
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <epoxy/egl.h>

#include <cstdio>
#include <string>

#include "render/DriverScope.h"
#include "render/Shader.h"

namespace render {

namespace {

std::string ErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// The display is never terminated: it is one per process, shared by every context made on it, and
// keeps the driver loaded to the end of the process (as the window's video system stays up).
//
// Mesa's surfaceless platform first: it needs neither a display server nor a GPU device. The
// default display (which may be X or Wayland where one is set) only where that platform is missing
// and `orDefault` allows it. `missing` says why when there is no EGL library at all.
EGLDisplay OpenDisplay(bool orDefault, std::string& missing) {
    // The dispatch library aborts the process when it cannot load EGL; asked first, its absence
    // is a reason like any other.
    if (!dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL)) {
        const char* why = dlerror();
        missing = why ? why : "libEGL.so.1 cannot be loaded";
        return EGL_NO_DISPLAY;
    }
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    if (!orDefault) return EGL_NO_DISPLAY;
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

void LoadGlDriver() {
    DriverScope driver;
    std::string missing;
    OpenDisplay(false, missing);
}

HeadlessContext::HeadlessContext() {
    DriverScope driver;
    std::string missing;
    EGLDisplay display = OpenDisplay(true, missing);
    if (display == EGL_NO_DISPLAY) {
        if (!missing.empty()) throw ContextError("no EGL library for a headless GL context: " + missing);
        throw ContextError(ErrorText("cannot open an EGL display for a headless GL context"));
    }
    display_ = display;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
        throw ContextError("the EGL display cannot make desktop GL contexts without a surface");
    }
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            throw ContextError(ErrorText("the EGL display has no configuration for desktop GL"));
        }
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        throw ContextError(ErrorText("cannot create a GL 3.3 core context"));
    }
    context_ = context;
    MakeCurrent();
}

HeadlessContext::~HeadlessContext() {
    DriverScope driver;
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) ReleaseSharedShaders(context_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    NoteCurrentContext(nullptr);
}

void HeadlessContext::MakeCurrent() {
    DriverScope driver;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
        throw ContextError(ErrorText("cannot make the headless GL context current"));
    NoteCurrentContext(context_);
}

void HeadlessContext::LetGo() {
    DriverScope driver;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    NoteCurrentContext(nullptr);
}

}  // namespace render
#endif
