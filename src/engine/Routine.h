#pragma once
// Routines that wait and continue, as C++20 coroutines started on a component:
//
//     engine::Routine Blink() { Show(); co_await engine::WaitForSeconds(0.5f); Hide(); }
//     StartCoroutine(Blink());
//
// The body runs at once up to its first wait. Waits count game time; a routine stops when its
// component's object is deactivated or destroyed. Write routines as member functions or take
// their inputs by value: a coroutine lambda must not capture what dies before it ends.
#include <coroutine>
#include <exception>
#include <utility>

#include "engine/Object.h"

namespace engine {

class Routine {
public:
    struct promise_type {
        double resumeAt = 0;       // game time at which a seconds-wait ends
        long long resumeFrame = -1;  // frame after which a next-frame wait ends
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames live in the object pool: a routine started in a frame takes nothing from the heap.
        static void* operator new(std::size_t n) { return pool::Allocate(n); }
        static void operator delete(void* p, std::size_t n) noexcept { pool::Free(p, n); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    ~Routine() { reset(); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() { if (handle_) handle_.destroy(); handle_ = {}; }
    Handle handle_;
};

double CurrentGameTime();
long long CurrentFrame();

// Waits `seconds` of game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeAt = CurrentGameTime() + seconds;
        h.promise().resumeFrame = -1;
    }
    void await_resume() const noexcept {}
};

// Waits for the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().resumeAt = 0;
        h.promise().resumeFrame = CurrentFrame();
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
