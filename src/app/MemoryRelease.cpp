#include "app/MemoryRelease.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Physics.h"

namespace app {

ReleaseFreedMemory::ReleaseFreedMemory() {
#if defined(__GLIBC__)
    // glibc raises its mmap threshold to the size of every mapped block freed, so after the first
    // level's large arrays are gone the next level's come from the heap, where they stay mixed
    // with small blocks that outlive them. Fixed at glibc's starting value, large blocks are
    // always mapped and go back to the system whole when freed.
    static const bool fixed = [] { return mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1; }();
    (void)fixed;
#endif
}

void ReleaseFreedMemory::Input() {
    if (!pending_) return;
    pending_ = false;
    // The physics keeps Bullet's freed blocks for reuse; what the new scene did not take back is
    // the old scene's, and would pin the pages it lies in.
    engine::Physics::ReleaseSpareMemory();
    // glibc's trim also hands back the free pages inside the heap, not only its top: a level's
    // objects are freed piecemeal, and the pages between the survivors are what grows.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int EndProcess(int status) {
#if defined(__SANITIZE_ADDRESS__)
    return status;
#else
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}

}  // namespace app
