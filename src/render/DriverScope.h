#pragma once
// Marks calls into the system's GL driver and window system. In a sanitizer build, what they
// allocate is not counted as leaked: Mesa keeps a few small blocks alive to the end of the process
// from its JIT-compiled code, whose frames no suppression can name. Our own code allocates
// outside these scopes and stays checked.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace render {

class DriverScope {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverScope() { __lsan_disable(); }
    ~DriverScope() { __lsan_enable(); }
#else
    // User-provided, so a scope variable does not read as unused.
    DriverScope() {}
    ~DriverScope() {}
#endif
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;
};

}  // namespace render
