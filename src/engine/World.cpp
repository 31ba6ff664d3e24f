#include "engine/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Log.h"
#include "engine/Rendering.h"

namespace engine {

namespace {
thread_local World* tCurrent = nullptr;
// This thread's live worlds in creation order: when the current one goes, the latest one left
// becomes current, never one that is already gone (worlds need not go in reverse order).
thread_local std::vector<World*> tLive;
}

double CurrentGameTime() { return World::Current().time(); }
long long CurrentFrame() { return World::Current().frameCount(); }

void ReportCallbackException(const Object* owner, const char* what) {
    if (World* w = World::CurrentOrNull()) w->ReportException(owner, "callback", what);
    else LogError(fmt::format("exception in a callback: {}", what));
}

World* DeliveryStarted() {
    World* w = tCurrent;
    if (w) ++w->delivering_;
    return w;
}
void DeliveryEnded(World* w) {
    if (!w || --w->delivering_ > 0) return;
    if (!w->inFrame_ && !w->Building()) w->RunPendingLoads();
}

World::World(WorldSettings settings) : settings_(settings), random_(settings.seed) {
    // Room that outlives every scene, so a busy frame's scheduling and destroying take nothing
    // from the heap.
    invokes_.reserve(256);
    destroyQueue_.reserve(64);
    delayedDestroys_.reserve(64);
    componentDestroyQueue_.reserve(64);
    tLive.push_back(this);
    tCurrent = this;
    time_ = fixedTime_ = settings.startTime;
}

World::~World() {
    World* before = tCurrent;
    tCurrent = this;
    for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnSceneUnloading();
    // What an OnDestroy creates while the world goes is taken down too, in a few rounds at most:
    // a hook that always leaves something behind must not keep the world from going.
    for (int round = 0; round < 8; ++round) {
        std::vector<GameObject*> roots;
        for (auto& o : objects_)
            if (o->alive() && !o->transform().parent()) roots.push_back(o.get());
        if (roots.empty()) break;
        for (GameObject* r : roots) DestroyNow(*r);
    }
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    // Systems first: they let go of whatever is still registered with them while it exists.
    systems_.clear();
    objects_.clear();
    std::erase(tLive, this);
    tCurrent = before != this ? before : tLive.empty() ? nullptr : tLive.back();
}

World& World::Current() {
    if (!tCurrent) throw std::logic_error("no world is running on this thread");
    return *tCurrent;
}
World* World::CurrentOrNull() { return tCurrent; }
void World::MakeCurrent() { tCurrent = this; }

std::size_t World::NextInstanceSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

// ---------------------------------------------------------------------------------------------
// Objects and lifecycle

GameObject& World::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& go = *objects_.back();
    go.creationIndex_ = objectsCreated_++;
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

template <class F>
void World::Guard(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(c, hook, e.what());
    } catch (...) {
        ReportException(c, hook, "unknown exception");
    }
}

// A system's exception (a bot's input driver, a renderer) is logged and the frame goes on, like
// a component's.
template <class F>
void World::GuardSystem(const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(nullptr, std::string("system.") + hook, e.what());
    } catch (...) {
        ReportException(nullptr, std::string("system.") + hook, "unknown exception");
    }
}

void World::ReportException(const Object* owner, std::string_view hook, const char* what) {
    std::string who = "?";
    if (auto* c = dynamic_cast<const Component*>(owner)) who = c->DebugName();
    else if (auto* g = dynamic_cast<const GameObject*>(owner)) who = g->name;
    LogError(fmt::format("exception in {}.{}: {}", who, hook, what));
}

void World::Wake(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    Guard(&c, "Awake", [&] { c.Awake(); });
}

void World::Activate(Component& c) {
    if (c.enableCalled_ || c.destroying_) return;
    c.enableCalled_ = true;
    List(c);
    Guard(&c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        c.slots_[kStartSlot] = static_cast<uint32_t>(startQueue_.size());
        startQueue_.push_back(&c);
    }
}

void World::Deactivate(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    if (c.listed_) ++switchedOffHooked_;
    Guard(&c, "OnDisable", [&] { c.OnDisable(); });
}

void World::OnComponentAttached(Component& c) {
    auto add = [&c](std::vector<Component*>& list, int slot) {
        c.slots_[slot] = static_cast<uint32_t>(list.size());
        list.push_back(&c);
    };
    add(components_, kAllSlot);
    c.serial_ = componentsAttached_++;
    if (dynamic_cast<Camera*>(&c)) cameras_.push_back(&c);
    if (c.kind() == ComponentKind::kRect) rects_.push_back(&c);
    c.RegisterInvokables();
    if (buildDepth_ > 0) {
        c.pendingAwake_ = true;
        pendingAwake_.push_back(&c);
        return;
    }
    if (!c.gameObject().activeInHierarchy()) return;
    Wake(c);
    if (c.enabled_ && c.gameObject().activeInHierarchy()) Activate(c);
}

void World::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Every Awake and OnEnable of what was built runs before any Start.
    ++waking_;
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i];
        c->pendingAwake_ = false;
        if (c->destroying_ || !c->gameObject().activeInHierarchy()) continue;
        Wake(*c);
        if (c->enabled_ && c->gameObject().activeInHierarchy()) Activate(*c);
    }
    pendingAwake_.clear();
    --waking_;
}

void World::OnActivationChanged(GameObject& go, bool) {
    bool parentActive = !go.transform().parent() || go.transform().parent()->gameObject().activeInHierarchy();
    SetHierarchyActive(go, parentActive);
}

void World::SetHierarchyActive(GameObject& go, bool parentActive) {
    bool now = go.activeSelf_ && parentActive;
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    // Index loops: hooks may add components or children.
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.pendingAwake_ || c.destroying_) continue;
        if (now) {
            Wake(c);
            if (c.enabled_ && go.activeInHierarchy_) Activate(c);
        } else {
            Deactivate(c);
        }
    }
    if (!now) StopRoutines(go);
    auto& kids = go.transform().children_;
    for (std::size_t i = 0; i < kids.size(); ++i) SetHierarchyActive(kids[i]->gameObject(), go.activeInHierarchy_);
}

void World::OnEnabledChanged(Component& c) {
    if (c.pendingAwake_ || c.destroying_) return;
    if (c.enabled_ && c.gameObject().activeInHierarchy()) {
        Wake(c);
        Activate(c);
    } else {
        Deactivate(c);
    }
}

void World::Destroy(GameObject& go) {
    if (go.destroyQueued_ || !go.alive()) return;
    go.destroyQueued_ = true;
    destroyQueue_.push_back(Ref<GameObject>(go));
}
void World::Destroy(Component& c) {
    if (c.destroying_ || !c.alive()) return;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}
void World::Destroy(GameObject& go, float delay) {
    if (delay <= 0) return Destroy(go);
    delayedDestroys_.push_back({Ref<GameObject>(go), time_ + delay});
}

void World::DestroyNow(GameObject& go, bool detach) {
    if (!go.alive()) return;
    // Children go first, so a parent's OnDestroy still sees its own components intact. They
    // leave the parent's list from its end, which costs nothing per child however many there are.
    Transform::ChildList kids = go.transform().children_;
    for (Transform* k : kids) DestroyNow(k->gameObject(), false);
    for (std::size_t i = kids.size(); i-- > 0;)
        if (kids[i]->parent_ == &go.transform()) kids[i]->SetParent(nullptr, true);
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        Deactivate(c);
        c.destroying_ = true;
    }
    StopRoutines(go);
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.awoken_) Guard(&c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnObjectDestroyed(go);
    for (auto& c : go.components_) {
        c->MarkDestroyed();
        Forget(c.get());
    }
    if (detach) go.transform().SetParent(nullptr, true);
    go.MarkDestroyed();
    ++deadObjects_;
    compactPending_ = true;
}

bool World::Found(const Component* c, bool includeInactive) {
    return c && (includeInactive || c->gameObject().activeInHierarchy());
}

void World::Forget(Component* c) {
    auto drop = [c](std::vector<Component*>& list, int slot) {
        uint32_t& at = c->slots_[slot];
        if (at < list.size() && list[at] == c) list[at] = nullptr;
        at = Component::kNoSlot;
    };
    // Only a component still waiting in the queue holds a place there; those already started
    // in this pass sit behind the pass and go with it.
    if (c->startQueued_) drop(startQueue_, kStartSlot);
    drop(components_, kAllSlot);
    if (c->listed_) Unlist(*c);
    if (!cameras_.empty()) std::erase(cameras_, c);
    if (c->kind() == ComponentKind::kRect) std::erase(rects_, c);
}

void World::SweepDestroyed() {
    compactPending_ = false;
    deadObjects_ = 0;
    CompactComponents();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->alive(); });
}

void World::CompactComponents() {
    std::size_t kept = 0;
    for (Component* c : components_) {
        if (!c) continue;
        c->slots_[kAllSlot] = static_cast<uint32_t>(kept);
        components_[kept++] = c;
    }
    components_.resize(kept);
}

void World::List(Component& c) {
    auto before = [](const Component* e, uint64_t serial) { return e->serial_ < serial; };
    for (Hooked* hooked : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) {
        if (!c.Overrides(static_cast<Component::Hook>(hooked->hook)) || (c.listed_ & hooked->hook)) continue;
        std::vector<Component*>& list = hooked->list;
        // Mostly the newest: a level wakes in the order it was built.
        if (list.empty() || list.back()->serial_ < c.serial_) list.push_back(&c);
        else list.insert(std::lower_bound(list.begin(), list.end(), c.serial_, before), &c);
        c.listed_ |= hooked->hook;
        ++hookedChanges_;
    }
}

void World::Unlist(Component& c) {
    auto before = [](const Component* e, uint64_t serial) { return e->serial_ < serial; };
    for (Hooked* hooked : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) {
        if (!(c.listed_ & hooked->hook)) continue;
        std::vector<Component*>& list = hooked->list;
        auto at = std::lower_bound(list.begin(), list.end(), c.serial_, before);
        if (at != list.end() && *at == &c) list.erase(at);
        c.listed_ &= static_cast<unsigned char>(~hooked->hook);
        ++hookedChanges_;
    }
}

void World::PurgeHooked() {
    switchedOffHooked_ = 0;
    for (Hooked* hooked : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) {
        const unsigned char bit = hooked->hook;
        std::erase_if(hooked->list, [bit](Component* c) {
            if (c->enableCalled_) return false;
            c->listed_ &= static_cast<unsigned char>(~bit);
            return true;
        });
    }
    ++hookedChanges_;
}

// In creation order, those attached before `before`; a hook may switch others on or off (an
// entry later in the list then runs or not as its state is when the loop reaches it).
template <class F>
void World::RunHooked(Hooked& hooked, uint64_t before, const char* name, F&& call) {
    std::vector<Component*>& list = hooked.list;
    uint64_t changes = hookedChanges_;
    for (std::size_t i = 0; i < list.size();) {
        Component* c = list[i];
        const uint64_t serial = c->serial_;
        if (serial >= before) break;
        if (c->started_ && c->enableCalled_) Guard(c, name, [&] { call(*c); });
        if (changes == hookedChanges_) {
            ++i;
            continue;
        }
        changes = hookedChanges_;
        i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), serial, [](uint64_t s, const Component* e) {
                                         return s < e->serial_;
                                     }) - list.begin());
    }
}

// ---------------------------------------------------------------------------------------------
// Scheduling

void World::ScheduleInvoke(Component& c, std::string_view method, float delay, float rate) {
    const Component::Invokable* entry = c.FindInvokableEntry(method);
    if (!entry) {
        LogError(fmt::format("{}: no method \"{}\" can be scheduled", c.DebugName(), method));
        return;
    }
    // The entry, not a copy of its name: a long name would allocate on every schedule.
    invokes_.push_back({Ref<Component>(c), entry, time_ + std::max(0.0f, delay), rate});
}
void World::CancelInvoke(const Component& c, std::string_view method) {
    for (auto& i : invokes_)
        if (i.owner.lookup() == &c && (method.empty() || i.method->name == method)) i.owner.reset();
}
bool World::IsInvoking(const Component& c, std::string_view method) const {
    for (auto& i : invokes_)
        if (i.owner.lookup() == &c && (method.empty() || i.method->name == method)) return true;
    return false;
}

void World::RunInvokes() {
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = invokes_[i].owner.lookup();
        if (!c || invokes_[i].due > time_) continue;
        const std::function<void()>* m = &invokes_[i].method->method;
        if (invokes_[i].rate > 0) invokes_[i].due += invokes_[i].rate;
        else invokes_[i].owner.reset();
        if (m && *m) Guard(c, "Invoke", [&] { (*m)(); });
    }
    std::erase_if(invokes_, [](const ScheduledInvoke& i) { return !i.owner; });
}

void World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.gameObject().activeInHierarchy() || owner.destroying_) {
        LogWarning(fmt::format("{}: a routine cannot start on an inactive object", owner.DebugName()));
        h.destroy();
        return;
    }
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            ReportException(&owner, "routine", e.what());
        } catch (...) {
            ReportException(&owner, "routine", "unknown exception");
        }
        h.destroy();
        return;
    }
    // Its first part may have deactivated its own object, which stops it like any other routine.
    if (h.done() || !owner.gameObject().activeInHierarchy()) {
        h.destroy();
        return;
    }
    routines_.push_back({&owner, owner.liveness(), h});
}

namespace {
Routine::Handle tRunning;
bool tKillRunning = false;
}  // namespace

void World::StopRoutines(const Component& owner) {
    for (auto& r : routines_) {
        if (r.owner != &owner || !r.handle) continue;
        if (r.handle == tRunning) tKillRunning = true;
        else r.handle.destroy();
        r.handle = {};
    }
}
void World::StopRoutines(const GameObject& go) {
    for (auto& r : routines_) {
        if (!r.handle || !r.life.alive() || &r.owner->gameObject() != &go) continue;
        if (r.handle == tRunning) tKillRunning = true;
        else r.handle.destroy();
        r.handle = {};
    }
}

void World::RunRoutines() {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h) continue;
        if (!routines_[i].life.alive()) {
            h.destroy();
            routines_[i].handle = {};
            continue;
        }
        auto& p = h.promise();
        bool due = p.resumeFrame >= 0 ? frameCount_ > p.resumeFrame : time_ >= p.resumeAt;
        if (!due) continue;
        Component* owner = routines_[i].owner;
        tRunning = h;
        tKillRunning = false;
        h.resume();
        tRunning = {};
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                ReportException(owner, "routine", e.what());
            } catch (...) {
                ReportException(owner, "routine", "unknown exception");
            }
        }
        if (tKillRunning || h.done() || p.error) {
            h.destroy();
            routines_[i].handle = {};
        }
        tKillRunning = false;
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::RunStarts() {
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;  // destroyed before its start
        c->startQueued_ = false;
        if (c->started_ || c->destroying_ || !c->enableCalled_) continue;
        c->started_ = true;
        Guard(c, "Start", [&] { c->Start(); });
    }
    startQueue_.clear();
}

void World::Step() { Step(settings_.frameDeltaTime); }

void World::StepSeconds(double seconds) {
    long long frames = std::llround(seconds / settings_.frameDeltaTime);
    for (long long i = 0; i < frames; ++i) Step();
}

void World::Step(double frameTime) {
    MakeCurrent();
    inFrame_ = true;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(frameTime);
    const double dt = std::min(frameTime, settings_.maximumDeltaTime) * timeScale_;
    deltaTime_ = static_cast<float>(dt);
    const double frameStart = time_;
    const double frameTimeNow = frameStart + dt;

    // What was built before this frame starts before anything of the frame reaches it (a press
    // in the input phase, a physics step).
    RunStarts();

    // 1. Physics steps from the accumulator.
    const double fixed = settings_.fixedDeltaTime;
    accumulator_ += dt;
    stepsLastFrame_ = 0;
    const int maxSteps = fixed > 0 ? static_cast<int>(settings_.maximumDeltaTime / fixed) + 1 : 0;
    while (fixed > 0 && accumulator_ + 1e-9 >= fixed && stepsLastFrame_ < maxSteps) {
        accumulator_ -= fixed;
        fixedTime_ += fixed;
        time_ = std::min(fixedTime_, frameTimeNow);
        inFixedStep_ = true;
        RunStarts();
        RunHooked(fixedUpdaters_, ~uint64_t{0}, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        for (std::size_t si = 0; si < systems_.size(); ++si)
            GuardSystem("FixedStep", [&] { systems_[si]->FixedStep(static_cast<float>(fixed)); });
        ++stepsLastFrame_;
    }
    if (fixed <= 0) {
        // No physics while the step is zero; the steps' clock keeps up with the frames'.
        accumulator_ = 0;
        fixedTime_ = frameTimeNow;
    } else if (accumulator_ > fixed) {
        // Capped: the backlog is dropped and the steps' clock rejoins the frame's, so the next
        // step's time does not lie behind this frame's.
        accumulator_ = std::fmod(accumulator_, fixed);
        fixedTime_ = frameTimeNow - accumulator_;
    }
    inFixedStep_ = false;
    time_ = frameTimeNow;

    // 2. Input.
    for (std::size_t si = 0; si < systems_.size(); ++si) GuardSystem("Input", [&] { systems_[si]->Input(); });

    // 3. Start, then Update.
    RunStarts();
    // What is added from here on waits for the next frame's Update and LateUpdate.
    const uint64_t attachedBefore = componentsAttached_;
    RunHooked(updaters_, attachedBefore, "Update", [](Component& c) { c.Update(); });

    // 4. Scheduled methods and routines.
    RunInvokes();
    RunRoutines();

    // 5. LateUpdate and rendering.
    RunHooked(lateUpdaters_, attachedBefore, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    for (std::size_t si = 0; si < systems_.size(); ++si) GuardSystem("Render", [&] { systems_[si]->Render(); });

    // 6. End of frame. A scene's first frame still builds (in Start), so the spares that its
    // later frames draw from are topped up again once it has.
    if (sparesDue_) {
        sparesDue_ = false;
        KeepRoom();
    }
    EndOfFrame();
    inFrame_ = false;
}

void World::EndOfFrame() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.go && d.at <= time_) Destroy(*d.go);
        std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) { return !d.go || d.at <= time_; });
    }
    for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = componentDestroyQueue_[i].lookup();
        if (!c || c->destroying_) continue;
        Deactivate(*c);
        c->destroying_ = true;
        StopRoutines(*c);
        if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
        c->MarkDestroyed();
        Forget(c);
        auto& owned = c->gameObject().components_;
        std::erase_if(owned, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    componentDestroyQueue_.clear();
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i)
        if (GameObject* go = destroyQueue_[i].lookup()) DestroyNow(*go);
    destroyQueue_.clear();
    // The lists are swept once enough has gone: a sweep costs the whole level, and most frames
    // lose a crystal or two at most. Until then the lists hold empty places, which loops skip.
    if (compactPending_ && (deadObjects_ >= kSweepAfter || deadObjects_ * 16 >= objects_.size())) SweepDestroyed();
    if (switchedOffHooked_ > 0) PurgeHooked();
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        LoadSceneNow(index, false);
    }
    if (!pendingAdditive_.empty()) {
        auto list = std::move(pendingAdditive_);
        pendingAdditive_.clear();
        for (int index : list) LoadSceneNow(index, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes

int World::RegisterScene(std::string name, std::function<void(World&)> build) {
    scenes_.push_back({std::move(name), std::move(build)});
    return static_cast<int>(scenes_.size()) - 1;
}

void World::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        LogError(fmt::format("no scene with index {}", index));
        return;
    }
    // Replacing the scene while its build is being visited, or while an event is delivered,
    // would free what is being woken or called.
    if (inFrame_ || Building() || delivering_ > 0) pendingScene_ = index;
    else LoadSceneNow(index, false);
}
void World::LoadScene(std::string_view name) {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return LoadScene(static_cast<int>(i));
    LogError(fmt::format("no scene named \"{}\"", name));
}
void World::LoadSceneAdditive(int index) {
    if (index < 0 || index >= static_cast<int>(scenes_.size())) {
        LogError(fmt::format("no scene with index {}", index));
        return;
    }
    if (inFrame_ || Building() || delivering_ > 0) pendingAdditive_.push_back(index);
    else LoadSceneNow(index, true);
}

void World::LoadSceneNow(int index, bool additive) {
    MakeCurrent();
    if (!additive) {
        for (std::size_t si = 0; si < systems_.size(); ++si) systems_[si]->OnSceneUnloading();
        std::vector<GameObject*> roots;
        for (auto& o : objects_)
            if (o->alive() && !o->transform().parent()) roots.push_back(o.get());
        for (GameObject* r : roots) DestroyNow(*r);
        SweepDestroyed();
        invokes_.clear();
        std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
        delayedDestroys_.clear();
        for (auto& cell : instances_)
            if (cell) cell->Clear();
        activeScene_ = scenes_[static_cast<std::size_t>(index)].name;
        activeSceneIndex_ = index;
        // The new scene's physics steps count from its load: what a level plays does not depend
        // on where in a step the scene before it left the clock.
        accumulator_ = 0;
        fixedTime_ = time_;
    }
    ++sceneLoads_;
    assets_.setUp(false);
    assets_.LoadAll();
    {
        BuildScope scope(*this);
        if (scenes_[static_cast<std::size_t>(index)].build) scenes_[static_cast<std::size_t>(index)].build(*this);
        // An asset the builder named first loads before the scene wakes: a load step at the next
        // scene load would reset what this scene's components write into it.
        assets_.LoadAll();
    }
    assets_.setUp(true);
    KeepRoom();
    sparesDue_ = true;
    // Outside a frame, a load the new scene asked for while it woke follows at once.
    if (!inFrame_ && !Building() && delivering_ == 0) RunPendingLoads();
}

// What the scene's frames create (a flight's crystals, a glider) then takes nothing from the
// heap: the pool holds spares of every size in use, and the world's lists have room for more.
void World::KeepRoom() {
    constexpr std::size_t kRoom = 512;
    auto room = [](auto& list) {
        if (list.capacity() < list.size() + kRoom) list.reserve(list.size() + kRoom);
    };
    room(objects_);
    room(components_);
    room(fixedUpdaters_.list);
    room(updaters_.list);
    room(lateUpdaters_.list);
    room(routines_);
    pool::KeepSpares();
}

void World::RunPendingLoads() {
    if (runningLoads_) return;  // the running pass takes what its own loads ask for, without recursing
    runningLoads_ = true;
    while (pendingScene_ >= 0 || !pendingAdditive_.empty()) {
        if (pendingScene_ >= 0) {
            int index = pendingScene_;
            pendingScene_ = -1;
            LoadSceneNow(index, false);
            continue;
        }
        int index = pendingAdditive_.front();
        pendingAdditive_.erase(pendingAdditive_.begin());
        LoadSceneNow(index, true);
    }
    runningLoads_ = false;
}

}  // namespace engine
