#pragma once
// Base of everything that lives in a world (objects and components) and the checked handle
// `Ref<T>` that reads as missing once its target has been destroyed, instead of dangling.
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

// The hooks a component's type may override, as bits (see HooksOf in GameObject.h).
enum ComponentHook : unsigned char {
    kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kTriggerEnter = 8, kTriggerStay = 16, kTriggerExit = 32,
};

// The families of components the world keeps a list of and that are told apart without a
// dynamic_cast. A family is named once, by its base (`static constexpr ComponentKind kKind`),
// which every type derived from it shares.
enum class ComponentKind : unsigned char { kOther, kRect };


// Memory for the engine's objects, components, their handles' blocks and small lists, kept by
// size and handed out again: a level's unload refills it for the next level, and after every
// scene load each size in use holds a few spares, so what a frame creates (the crystals of a
// flight, a glider) takes no memory from the heap. Blocks come from and go back to
// ::operator new/delete.
namespace pool {
void* Allocate(std::size_t bytes);
void Free(void* p, std::size_t bytes) noexcept;
// Tops up the spares of every size handed out so far; the world calls it after a scene load.
void KeepSpares();
}  // namespace pool

// A standard allocator over the pool, for the short lists every object has.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(pool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool::Free(p, n * sizeof(T)); }
    template <class U> friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) { return true; }
};

// Shared between an object and every handle to it; outlives the object while handles exist.
// Not atomic: a world and its handles stay on one thread.
class Liveness {
public:
    Liveness() = default;
    static Liveness Make() {
        Liveness l;
        l.block_ = new Block{};
        return l;
    }
    Liveness(const Liveness& o) : block_(o.block_) { if (block_) ++block_->refs; }
    Liveness(Liveness&& o) noexcept : block_(std::exchange(o.block_, nullptr)) {}
    Liveness& operator=(Liveness o) noexcept { std::swap(block_, o.block_); return *this; }
    ~Liveness() { if (block_ && --block_->refs == 0) delete block_; }
    bool alive() const { return block_ && block_->alive; }
    void Kill() { if (block_) block_->alive = false; }

private:
    struct Block {
        uint32_t refs = 1;
        bool alive = true;
        static void* operator new(std::size_t n) { return pool::Allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { pool::Free(p, n); }
    };
    Block* block_ = nullptr;
};

// Raised when a missing reference is dereferenced; the engine catches it at the hook, logs it
// with the object's and component's names and carries on with the frame.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Objects and components live in the pool; the virtual destructor hands back the right size.
    static void* operator new(std::size_t n) { return pool::Allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { pool::Free(p, n); }
    // The pool's blocks are 16-byte aligned: a type that needs more takes its memory from the heap.
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
    static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept { ::operator delete(p, a); }

    // Unique within the process run.
    int GetInstanceID() const { return instanceId_; }
    const Liveness& liveness() const { return life_; }
    // False once destroyed (at the end of the frame in which it was destroyed).
    bool alive() const { return life_.alive(); }

protected:
    void MarkDestroyed() { life_.Kill(); }

private:
    int instanceId_;
    Liveness life_ = Liveness::Make();
};

// The liveness of what `p` points at. An interface (IStackable, IPopupOrigin...) knows nothing
// of liveness: its implementer is a component, reached by a cross-cast. Two designs were
// weighed: every interface declaring a `liveness()` that each implementer forwards, or the cast
// here. The cast was taken: interfaces stay free of the engine's bookkeeping and implementers
// write nothing, and it costs one dynamic_cast when a handle is made, none when it is read.
template <class T>
Liveness LivenessOf(const T* p) {
    if (!p) return {};
    if constexpr (requires { p->liveness(); }) {
        return p->liveness();
    } else {
        static_assert(std::is_polymorphic_v<T>, "a handle to a type that has no liveness and no virtual table");
        const Object* o = dynamic_cast<const Object*>(p);
        // Implemented by something that is no engine object: the handle has nothing to watch and
        // reads as missing, which a test sees at once, rather than dangling later.
        return o ? o->liveness() : Liveness{};
    }
}

// A checked handle. `if (ref)` tells whether the target still exists; `->` on a missing
// target throws MissingReferenceError. `T` is an object, a component, or an interface that
// components implement.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(LivenessOf(p)) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.lookup())) {}

    explicit operator bool() const { return ptr_ && life_.alive(); }
    // The target or nullptr when it is missing.
    T* lookup() const noexcept { return *this ? ptr_ : nullptr; }
    T* get() const {
        if (!*this) throw MissingReferenceError(ptr_ ? "the referenced object has been destroyed"
                                                     : "the reference is not set");
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = Ref(); }
    // Compares identity, not liveness: a handle stays equal to the target it was made from.
    friend bool operator==(const Ref& a, const Ref& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const Ref& a, const T* b) { return a.lookup() == b; }

private:
    T* ptr_ = nullptr;
    Liveness life_;
};

}  // namespace engine
