#pragma once
// The stretch of track around the character in which the level's props take part in the physics
// world. Pickups, crystals, gates, zones, beams, enemies and climb starts lie out of it until the
// character comes within `ahead` metres of them, and leave it again once it is `behind` metres
// past them: out of it a prop costs the physics nothing per step, however long the level is.
// Everything else about a prop stays as it is (its looks, its place, what the bot reads of it).
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Rigidbody;
class World;
}  // namespace engine

// On a prop's root: the prop takes part in the physics world only inside the character's window.
// A prop that has left the place it was laid in (a part picked up, carried, dropped: its layer
// changed) is the window's no longer; what it had switched off is then the prop's own business.
class WindowedProp : public engine::Component {
public:
    void OnEnable() override;

    bool InPlace() const;
    bool Out() const { return out_; }
    // Switches the prop's bodies and colliders off, remembering which were on; and back on.
    // Bodies back on are handed to `bodies`, to be laid to rest once the physics has them.
    void Leave();
    void Enter(std::vector<engine::Rigidbody*>& bodies);

private:
    void SwitchOff(engine::GameObject& go, bool bodies);

    bool known_ = false;
    bool out_ = false;
    int layer_ = 0;
    // What it switched off, held in place: a prop made mid-level (a diamond at take-off) takes
    // nothing from the heap. Props have one or two; any beyond stay in the physics world.
    static constexpr std::size_t kMostSwitched = 6;
    std::array<engine::Ref<engine::Component>, kMostSwitched> off_{};
    std::size_t offCount_ = 0;
};

// On the character: moves the window along with it every physics step. Loose bodies (a part
// knocked off or climbed) are free bodies where the character may still see them, and leave the
// physics world where they lie once it is `looseBehind` metres past them, out of the camera's sight.
class PhysicsWindow : public engine::Component {
public:
    float ahead = 25;
    float behind = 10;
    float looseBehind = 40;

    void Awake() override;
    void FixedUpdate() override;

    // Props that woke since the window last looked; the window takes them in at its next step.
    static void Announce(WindowedProp& prop);
    // A body set loose on the track, for the window to leave behind, with what keeps it looking
    // right while it moves (may be none), which has nothing to do once it lies out of the world.
    static void Loose(engine::Rigidbody& body, engine::Component* look = nullptr);

    // Figures for tests and the bench.
    int propCount() const { return static_cast<int>(props_.size()); }
    int outCount() const;

private:
    struct Entry {
        engine::Ref<WindowedProp> prop;
        float minX, maxX;
    };
    void TakeIn(float x);
    void LeaveLooseBehind(float x);
    void Enter(Entry& e);
    void Leave(Entry& e);

    std::vector<Entry> props_;    // not yet reached, by where they begin
    std::vector<Entry> passing_;  // reached, by where they end
    std::vector<engine::Rigidbody*> woken_;
    struct LooseBody {
        engine::Ref<engine::Rigidbody> body;
        engine::Ref<engine::Component> look;
    };
    std::vector<LooseBody> loose_;
    std::size_t nextLoose_ = 0;
    bool started_ = false;
};
