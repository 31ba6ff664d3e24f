#include "engine/Object.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <new>

namespace engine {
namespace {
std::atomic<int> gNextInstanceId{1};
}
Object::Object() : instanceId_(gNextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

namespace pool {
namespace {
constexpr std::size_t kGrain = 16;   // every block is 16-byte aligned, as from ::operator new
constexpr std::size_t kClasses = 64; // sizes up to 1 KiB; larger ones go straight to the heap
// After a scene load each size in use holds this many bytes' worth of free blocks (at least a
// few of the largest): more than a flight's crystals and the objects of a finish take, and little
// enough that a size first used late in a run adds no noticeable memory.
constexpr std::size_t kSpareBytes = 24 * 1024;
constexpr std::size_t kFewestSpares = 16;
// What an unload frees beyond this goes back to the heap, so the pool follows the level's size.
constexpr std::size_t kMaxFreeBytes = 32 * 1024;

struct FreeBlock { FreeBlock* next; };
struct SizeClass {
    FreeBlock* free = nullptr;
    std::size_t count = 0;
    bool used = false;
};
struct Pool {
    std::mutex mutex;  // worlds run on one thread each, but the pool is the process's
    std::array<SizeClass, kClasses> classes{};
};
// Never destroyed: objects freed by static destructors at exit still find it.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}
std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }
std::size_t BlockSize(std::size_t c) { return (c + 1) * kGrain; }
std::size_t Spares(std::size_t c) { return std::max(kFewestSpares, kSpareBytes / BlockSize(c)); }
std::size_t MaxFree(std::size_t c) { return std::max(Spares(c), kMaxFreeBytes / BlockSize(c)); }
}  // namespace

// The sanitizer build hands every block straight back, so a use after free stays visible.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

void* Allocate(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (!kRecycle || c >= kClasses) return ::operator new(bytes);
    Pool& pool = ThePool();
    {
        std::lock_guard lock(pool.mutex);
        SizeClass& sc = pool.classes[c];
        sc.used = true;
        if (FreeBlock* f = sc.free) {
            sc.free = f->next;
            --sc.count;
            return f;
        }
    }
    return ::operator new(BlockSize(c));
}

void Free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(bytes);
    if (kRecycle && c < kClasses) {
        Pool& pool = ThePool();
        std::lock_guard lock(pool.mutex);
        SizeClass& sc = pool.classes[c];
        if (sc.count < MaxFree(c)) {
            sc.free = new (p) FreeBlock{sc.free};
            ++sc.count;
            return;
        }
    }
    ::operator delete(p);
}

void KeepSpares() {
    if (!kRecycle) return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    for (std::size_t c = 0; c < kClasses; ++c) {
        SizeClass& sc = pool.classes[c];
        if (!sc.used) continue;
        for (const std::size_t want = Spares(c); sc.count < want; ++sc.count)
            sc.free = new (::operator new(BlockSize(c))) FreeBlock{sc.free};
    }
}

}  // namespace pool
}  // namespace engine
