#include "app/MemoryRelease.h"

#include <malloc.h>

namespace app {

void ReleaseFreedMemory::Input() {
    if (!pending_) return;
    pending_ = false;
    // glibc's trim also hands back the free pages inside the heap, not only its top: a level's
    // objects are freed piecemeal, and the pages between the survivors are what grows.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace app
