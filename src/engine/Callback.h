#pragma once
// Callbacks with identity, events that deliver them in order, and response lists (the scene's
// wiring). Two callbacks are equal when they call the same method on the same object, so a
// component can remove exactly what it added. Delivery never allocates.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace engine {

void ReportCallbackException(const Object* owner, const char* what);
// Deliveries tell the current world when they start and end: a scene load asked for during one
// outside a frame waits until the outermost has ended, so no callback runs on what it frees.
class World;
World* DeliveryStarted();
void DeliveryEnded(World* world);

template <class... A>
class Callback {
public:
    Callback() = default;
    Callback(std::nullptr_t) {}

    // A method on an object: equal to every other callback of the same method and object.
    template <class T>
    static Callback Of(T* obj, void (T::*method)(A...)) {
        Callback c;
        using M = void (T::*)(A...);
        static_assert(sizeof(M) <= sizeof(c.method_));
        c.obj_ = obj;
        std::memcpy(c.method_, &method, sizeof(M));
        c.invoke_ = [](const Callback& self, A... args) {
            M m;
            std::memcpy(&m, self.method_, sizeof(M));
            (static_cast<T*>(self.obj_)->*m)(std::forward<A>(args)...);
        };
        if constexpr (std::is_base_of_v<Object, T>) c.Track(obj);
        return c;
    }
    // Any callable; copies of the result are equal to each other and to nothing else.
    template <class F>
        requires(std::is_invocable_v<F&, A...> && !std::is_same_v<std::decay_t<F>, Callback>)
    Callback(F&& f) {
        fn_ = std::make_shared<std::function<void(A...)>>(std::forward<F>(f));
        obj_ = fn_.get();
        invoke_ = [](const Callback& self, A... args) { (*self.fn_)(std::forward<A>(args)...); };
    }
    // A callable with an identity key, e.g. (owner, "tag"): equal to others with the same key.
    template <class F>
    static Callback Keyed(const void* key, const void* tag, F&& f, const Object* owner = nullptr) {
        Callback c(std::forward<F>(f));
        c.obj_ = const_cast<void*>(key);
        std::memcpy(c.method_, &tag, sizeof(tag));
        if (owner) c.Track(owner);
        return c;
    }

    explicit operator bool() const { return invoke_ != nullptr; }
    // A callback whose owner has been destroyed is skipped: an asset's event that a component
    // forgot to leave never calls into freed memory.
    void operator()(A... args) const {
        if (invoke_ && !ownerGone()) invoke_(*this, std::forward<A>(args)...);
    }
    const Object* owner() const { return ownerGone() ? nullptr : owner_; }
    bool ownerGone() const { return owner_ && !ownerLife_.alive(); }

    friend bool operator==(const Callback& a, const Callback& b) {
        return a.obj_ == b.obj_ && std::memcmp(a.method_, b.method_, sizeof(a.method_)) == 0 &&
               (a.fn_ == b.fn_ || (a.fn_ && b.fn_ && a.obj_ != a.fn_.get()));
    }

private:
    void* obj_ = nullptr;
    alignas(void*) unsigned char method_[16] = {};
    void (*invoke_)(const Callback&, A...) = nullptr;
    std::shared_ptr<std::function<void(A...)>> fn_;
    const Object* owner_ = nullptr;
    Liveness ownerLife_;
    void Track(const Object* owner) {
        owner_ = owner;
        ownerLife_ = owner->liveness();
    }
};

// Callbacks run in the order added; adding twice runs twice; Remove takes away the most recently
// added equal callback. Each delivery walks the list as it stood when that delivery started:
// changes made during a delivery apply to the deliveries started after them, including one
// started from inside a callback. An exception escaping a callback is logged and the remaining
// callbacks still run.
template <class... A>
class Event {
public:
    using Handler = Callback<A...>;

    void Add(Handler h) { list_.push_back({std::move(h), ++stamp_, kNever}); }
    void Remove(const Handler& h) {
        for (std::size_t i = list_.size(); i-- > 0;) {
            if (list_[i].removed == kNever && list_[i].handler == h) {
                Retire(i);
                return;
            }
        }
    }
    template <class T>
    void Add(T* obj, void (T::*m)(A...)) { Add(Handler::Of(obj, m)); }
    template <class T>
    void Remove(T* obj, void (T::*m)(A...)) { Remove(Handler::Of(obj, m)); }
    Event& operator+=(Handler h) { Add(std::move(h)); return *this; }
    Event& operator-=(const Handler& h) { Remove(h); return *this; }

    // Room for n callbacks, so adding them in a frame takes nothing from the heap.
    void Reserve(std::size_t n) { list_.reserve(n); }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : list_) n += e.removed == kNever;
        return n;
    }
    bool Contains(const Handler& h) const {
        for (const auto& e : list_) if (e.removed == kNever && e.handler == h) return true;
        return false;
    }
    void Clear() {
        for (std::size_t i = list_.size(); i-- > 0;)
            if (list_[i].removed == kNever) Retire(i);
    }

    void Invoke(A... args) {
        World* world = DeliveryStarted();
        ++delivering_;
        const unsigned long long start = stamp_;
        // Entries only move once no delivery runs, so indices stay valid; the callback is copied
        // (no allocation: a shared handle) because one it calls may grow the list.
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (list_[i].added > start || list_[i].removed <= start) continue;
            const Handler h = list_[i].handler;
            try {
                h(args...);
            } catch (const std::exception& e) {
                ReportCallbackException(h.owner(), e.what());
            } catch (...) {
                // Escaping, it would leave the event delivering for good: nothing removed later
                // would ever be taken out of the list.
                ReportCallbackException(h.owner(), "unknown exception");
            }
        }
        if (--delivering_ == 0 && retired_) Compact();
        // Last: the load this may run can free the event itself.
        DeliveryEnded(world);
    }
    void operator()(A... args) { Invoke(std::forward<A>(args)...); }

private:
    static constexpr unsigned long long kNever = ~0ull;
    struct Entry { Handler handler; unsigned long long added; unsigned long long removed; };

    // Outside a delivery an entry goes at once; during one it is stamped and goes when the last
    // delivery ends, so the deliveries under way still see it.
    void Retire(std::size_t i) {
        if (delivering_ == 0) {
            list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        list_[i].removed = ++stamp_;
        retired_ = true;
    }
    void Compact() {
        retired_ = false;
        std::erase_if(list_, [](const Entry& e) { return e.removed != kNever; });
    }

    // In the object pool: a listener joining in a frame takes nothing from the heap.
    std::vector<Entry, PoolAllocator<Entry>> list_;
    unsigned long long stamp_ = 0;
    int delivering_ = 0;
    bool retired_ = false;
};

// The scene's wiring: an ordered list of responses, invoked in order.
template <class... A>
class ResponseList : public Event<A...> {
public:
    void AddListener(typename Event<A...>::Handler h) { this->Add(std::move(h)); }
    void RemoveListener(const typename Event<A...>::Handler& h) { this->Remove(h); }
};

}  // namespace engine
