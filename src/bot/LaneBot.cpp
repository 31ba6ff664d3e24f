#include "bot/LaneBot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "game/CharacterTemplate.h"
#include "ladders/IStackable.h"
#include "ladders/LadderCrawler.h"
#include "ladders/LadderHitSensor.h"
#include "ladders/LadderManager.h"
#include "ladders/LadderPartPickup.h"
#include "ladders/LadderStackWorker.h"
#include "ladders/LadderTypeGateHandler.h"
#include "ladders/LadderTypeWorker.h"
#include "ladders/LoseOneOverTime.h"
#include "motion/MoverBase.h"
#include "player/EnemyHandler.h"
#include "player/ClimbableSurface.h"
#include "player/ClimbingCheckerRaycast.h"
#include "player/MoveForward.h"
#include "player/VellManualTranslate.h"
#include "progression/CrystalPickup.h"

// How the bot decides. Two designs were weighed: steering to the best of the three lanes by a
// sum of what each lane holds ahead, and planning a path. Lanes are not enough: parts zigzag
// across them, beams leave a gap that is not a lane, and whether a gate helps depends on the
// colour of the parts the path behind it meets. So the bot plans: the track ahead is cut into
// slices along x and candidate sideways positions across it; a path may shift a bounded amount
// per slice; each cell of the grid says what a path through it meets (parts of each colour,
// a gate's colour, hazards counted in parts lost). The best path is found by dynamic programming
// over (slice, position, stack colour), so passing a gate recolours what the path meets after
// it. The grid is fixed in size and refilled each frame from the props within reach, which are
// read once per level and kept sorted by x.
//
// How it drags: one finger held down, moved each frame by half the sideways distance still to
// go, scaled by the drag the tuning gives for one lane (a third of the screen's width for 1.5 m).
// Half, not all: the bot's idea of the drag's scale may be off, and a loop that closes half the
// gap each frame still settles when the scale is off by a factor of three. Near the screen's
// edge the finger lifts and comes down again in the middle, as a player's thumb does.

namespace game {

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPartValue = 1.0f;
constexpr float kWrongColourCost = 1.2f;   // the top part and a slowdown
constexpr float kEnemyCost = 2.0f;         // the knock-down, on top of every carried part
constexpr float kBeamCost = 0.5f;          // the slowdown, on top of the parts the beam takes
constexpr float kPadCostPerSlice = 0.8f;   // a pad takes a part on contact, then two a second
// A climb on a wall that drops the stack ends the run: worse than any number of parts.
constexpr float kFailWallCost = 60.0f;
constexpr float kProbeRadius = 0.3f;       // climb detection's sphere casts
// A person gives what ends the run a wider berth than what costs a part or two.
constexpr float kDeadlyMargin = 0.3f;
constexpr float kCrystalValue = 0.15f;
constexpr float kShiftCost = 0.02f;        // per lane step: a calm path when all else is equal
// Ending the plan in a colour the level's parts are not. Large: a gate whose way back is
// blocked leaves the character in a colour that costs it every part of the rest of the level.
constexpr float kOffColourCost = 30.0f;
constexpr float kHazardMargin = 0.15f;     // keep this much further from what hurts
constexpr float kPartTop = 0.25f;          // a carried part's sensor reaches this far above it

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

const engine::Collider* FirstCollider(engine::GameObject& go, bool triggersOnly) {
    for (auto* c : go.GetComponents<engine::Collider>())
        if (!triggersOnly || c->isTrigger()) return c;
    return nullptr;
}

// The box of the first collider on the object or, failing that, on its children.
bool BoxOf(engine::GameObject& go, bool triggersOnly, engine::Bounds& out) {
    if (const engine::Collider* c = FirstCollider(go, triggersOnly)) {
        out = c->bounds();
        return true;
    }
    for (engine::Transform* t : go.transform().children())
        if (const engine::Collider* c = FirstCollider(t->gameObject(), triggersOnly)) {
            out = c->bounds();
            return true;
        }
    return false;
}

// Uniform in [0, 1) from a SplitMix64 state: small, and the same numbers on every platform.
double Uniform(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The mover a swaying hazard rides, on the object or up to two levels above it.
LoopMover* SwayOf(engine::GameObject& go) {
    engine::Transform* t = &go.transform();
    for (int up = 0; t && up < 3; ++up, t = t->parent())
        if (auto* m = t->gameObject().GetComponent<LoopMover>()) return m;
    return nullptr;
}

// Where a mover will have carried its object `seconds` from now: its back-and-forth, unfolded
// into one loop of two passes.
Vector3 SwayAhead(const LoopMover& m, float seconds) {
    const Vector3 left = m.GetLeftPosition(), right = m.GetRightPosition();
    const float d = m.movementduration;
    if (d <= 0) return m.moveToRight ? right : left;
    const float counter = std::clamp(m.counter, 0.0f, d);
    float phase = std::fmod((m.moveToRight ? counter : 2 * d - counter) + std::max(0.0f, seconds), 2 * d);
    if (phase > d) phase = 2 * d - phase;
    return left + (right - left) * Clamp(m.speedcurve.Evaluate(phase / d), 0.0f, 1.0f);
}

// While the character crosses a hazard's slices it moves on: how long that takes, as a margin.
constexpr float kSwayMarginSeconds = 0.3f;

}  // namespace

LaneBotSettings HumanLaneBotSettings() {
    LaneBotSettings s;
    s.reactionDelay = 0.25f;
    s.lead = 2;
    s.aimNoise = 0.3f;
    return s;
}

std::unique_ptr<LaneBot> LaneBot::Attach(engine::World& world, engine::TouchInput& input) {
    return Attach(world, input, Settings{});
}

std::unique_ptr<LaneBot> LaneBot::Attach(engine::World& world, engine::TouchInput& input, const Settings& settings) {
    std::unique_ptr<LaneBot> bot(new LaneBot(world, input, settings));
    bot->before_ = std::move(input.driver);
    input.driver = Driver{bot.get()};
    return bot;
}

LaneBot::LaneBot(engine::World& world, engine::TouchInput& input, const Settings& settings)
    : world_(world), input_(input), settings_(settings), noise_(settings.noiseSeed) {
    settings_.sliceLength = std::max(settings_.sliceLength, 0.1f);
    settings_.laneStep = std::max(settings_.laneStep, 0.05f);
    slices_ = std::clamp(static_cast<int>(std::lround(settings_.lookAhead / settings_.sliceLength)), 1, kMaxSlices);
    lanes_ = std::clamp(static_cast<int>(std::floor(2 * settings_.reach / settings_.laneStep)) + 1, 1, kMaxLanes);
}

LaneBot::~LaneBot() {
    const Driver* mine = input_.driver.target<Driver>();
    if (mine && mine->bot == this) {
        if (fingerDown_) input_.FingerUp(kFinger, finger_);
        input_.driver = std::move(before_);
    }
}

void LaneBot::Driver::operator()(engine::TouchInput& input) const { bot->Frame(input); }

// ---- Reading the level

void LaneBot::ReadLevel() {
    features_.clear();
    passed_ = 0;
    player_ = world_.FindWithTag(kCharacterTag);
    stack_ = player_ ? player_->GetComponent<LadderStackWorker>() : nullptr;
    steering_ = player_ ? player_->GetComponent<VellManualTranslate>() : nullptr;
    manager_ = player_ ? player_->GetComponent<LadderManager>() : nullptr;
    drive_ = player_ ? player_->GetComponent<MoveForward>() : nullptr;
    crawler_ = player_ ? player_->GetComponent<LadderCrawler>() : nullptr;
    // Climb detection takes a surface from several probes ahead of the character, the farthest
    // raySpacer * (n - 1)(n - 2) / 2 beyond it: a wall that drops the stack must be out of the
    // character's line before the farthest probe reaches it, not only before the body does.
    climbSearchReach_ = 0;
    if (const auto* climb = player_ ? player_->GetComponentInChildren<ClimbingCheckerRaycast>() : nullptr) {
        const float n = static_cast<float>(std::max(1, climb->reconRayNumber));
        climbSearchReach_ = std::max(climb->triggerDistance, climb->raySpacer * (n - 1) * (n - 2) * 0.5f) +
                            (climb->transform().position().x - player_->transform().position().x) + kProbeRadius;
    }
    // What a component is to the bot depends on its type alone (but for a climbable surface's
    // flag): each type is asked once with the casts below, and a level's thousands of other
    // components cost a lookup each instead of seven casts.
    enum : unsigned { kPart = 1, kGate = 2, kEnemy = 4, kObstacle = 8, kLoseOne = 16, kSurface = 32, kCrystal = 64 };
    std::unordered_map<const std::type_info*, unsigned> kindsOfType;
    auto kindsOf = [&kindsOfType](engine::Component* c) {
        auto [at, added] = kindsOfType.try_emplace(&typeid(*c), 0u);
        if (added) at->second = (dynamic_cast<LadderPartPickup*>(c) ? kPart : 0u) | (dynamic_cast<LadderTypeGateHandler*>(c) ? kGate : 0u) |
                         (dynamic_cast<EnemyHandler*>(c) ? kEnemy : 0u) | (dynamic_cast<LadderObstacle*>(c) ? kObstacle : 0u) |
                         (dynamic_cast<LoseOneOverTime*>(c) ? kLoseOne : 0u) | (dynamic_cast<ClimbableSurface*>(c) ? kSurface : 0u) |
                         (dynamic_cast<CrystalPickup*>(c) ? kCrystal : 0u);
        return at->second;
    };
    for (engine::Component* c : world_.components()) {
        if (!c) continue;
        const unsigned kinds = kindsOf(c);
        if (!kinds) continue;
        engine::GameObject& go = c->gameObject();
        Feature f{};
        bool found = false;
        if (auto* part = kinds & kPart ? dynamic_cast<LadderPartPickup*>(c) : nullptr) {
            // Carried parts and parts elsewhere than on the track are nothing to steer by.
            if (part->Stacked() || (player_ && go.transform().IsChildOf(player_->transform()))) continue;
            f.kind = Kind::Part;
            f.part = part;
            f.worker = go.GetComponent<LadderTypeWorker>();
            found = BoxOf(go, false, f.box);
            f.offset = f.box.center - go.transform().position();
        } else if (auto* gate = kinds & kGate ? dynamic_cast<LadderTypeGateHandler*>(c) : nullptr) {
            f.kind = Kind::Gate;
            f.gate = gate;
            found = BoxOf(go, true, f.box);
        } else if (kinds & kEnemy) {
            f.kind = Kind::Enemy;
            found = BoxOf(go, false, f.box);
        } else if (kinds & kObstacle) {
            f.kind = Kind::Obstacle;
            found = BoxOf(go, false, f.box);
        } else if (kinds & kLoseOne) {
            f.kind = Kind::LoseOne;
            found = BoxOf(go, true, f.box);
        } else if (auto* surface = kinds & kSurface ? dynamic_cast<ClimbableSurface*>(c) : nullptr; surface && surface->FailSurface) {
            f.kind = Kind::FailWall;
            found = BoxOf(go, false, f.box);
        } else if (auto* crystal = kinds & kCrystal ? dynamic_cast<CrystalPickup*>(c) : nullptr) {
            f.kind = Kind::Crystal;
            f.crystal = crystal;
            found = BoxOf(go, false, f.box);
        }
        if (!found) continue;
        if (f.kind == Kind::Enemy || f.kind == Kind::Obstacle) {
            f.mover = SwayOf(go);
            if (LoopMover* m = f.mover.lookup(); m && m->objectTomove) f.offset = f.box.center - m->objectTomove->position();
        }
        f.object = &go;
        features_.push_back(f);
    }
    // Stable: props at the same x keep the scene's order, so two runs plan alike.
    std::stable_sort(features_.begin(), features_.end(),
                     [](const Feature& a, const Feature& b) { return a.box.min().x < b.box.min().x; });
    // Each prop marks the grid once at most: room for all of them, so planning never allocates.
    marks_.reserve(features_.size());
    lastMarks_.reserve(features_.size());
    parts_.clear();
    for (std::size_t i = 0; i < features_.size(); ++i) if (features_[i].kind == Kind::Part) parts_.push_back(static_cast<uint32_t>(i));
}

// The colour most of the free parts ahead have. Parts take the level's colour a moment after
// the level is built, and gates change what the character needs, so it is counted again now and
// then rather than once.
void LaneBot::CountLevelColour(float x) {
    std::array<int, kColours> count{};
    const auto first = std::lower_bound(parts_.begin(), parts_.end(), static_cast<uint32_t>(std::min<std::size_t>(passed_, UINT32_MAX)));
    for (auto i = first; i != parts_.end(); ++i) {
        const Feature& f = features_[*i];
        if (f.box.min().x < x || !f.object || !f.object->activeInHierarchy() || f.part->Stacked()) continue;
        const int c = f.worker ? static_cast<int>(f.worker->GetMyLadderType()) : 0;
        if (c >= 0 && c < kColours) ++count[c];
    }
    levelColour_ = -1;
    int most = 0;
    for (int c = 0; c < kColours; ++c)
        if (count[c] > most) {
            most = count[c];
            levelColour_ = c;
        }
}

// ---- Planning

// What each prop within reach puts into the grid is noted first, in the props' order; the grid
// is laid again only when the notes differ from last frame's, and otherwise holds what they give.
bool LaneBot::Fill(const Vector3& at, int stackSize, float speed) {
    const float L = settings_.sliceLength;
    const float horizon = at.x + static_cast<float>(slices_) * L;
    std::swap(marks_, lastMarks_);
    marks_.clear();

    while (passed_ < features_.size() && features_[passed_].box.max().x < at.x - 2 * L) ++passed_;
    for (std::size_t i = passed_; i < features_.size(); ++i) {
        Feature& f = features_[i];
        if (f.box.min().x > horizon) break;
        if (!f.object || !f.object->activeInHierarchy()) continue;
        engine::Bounds box = f.box;
        int colour = -1;
        if (f.kind == Kind::Part) {
            if (f.part->Stacked()) continue;
            box.center = f.part->transform().position() + f.offset;
            colour = f.worker ? static_cast<int>(f.worker->GetMyLadderType()) : 0;
        } else if (f.kind == Kind::Gate) {
            colour = static_cast<int>(f.gate->GetGateType());
        } else if (f.kind == Kind::Crystal && f.crystal->used) {
            continue;
        }
        if (LoopMover* m = f.mover.lookup(); m && m->objectTomove) {
            // A swaying hazard is where it will be when the character gets there, give or take
            // what it covers while the character passes.
            const float arrival = std::max(0.0f, box.min().x - at.x) / std::max(speed, 1.0f);
            box.center = SwayAhead(*m, arrival) + f.offset;
            const float swaySpeed = engine::math::Magnitude(m->GetRightPosition() - m->GetLeftPosition()) /
                                    std::max(m->movementduration, 0.1f);
            const Vector3 axis = engine::math::Normalized(m->movementAxis);
            box.extents += Vector3(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)) * (swaySpeed * kSwayMarginSeconds);
        }
        if (box.max().x + 2 * L < at.x) continue;

        // A part may be touched over the character's length. Hazards and parts of a colour the
        // path does not wear count in every slice where that can happen (a path that leaves the
        // lane in one slice must not slip past them); a part worth having counts only in the
        // slice of its middle, so lingering beside it earns nothing twice.
        const float margin = settings_.bodyHalfLength + (f.kind == Kind::Crystal ? 0.0f : kHazardMargin);
        int s0 = static_cast<int>(std::floor((box.min().x - margin - at.x) / L));
        // A beam reaches the carried parts, which ride behind the character, after it; climb
        // detection reaches a wall ahead of it.
        const float trail = f.kind == Kind::Obstacle ? settings_.stackTrail : 0.0f;
        if (f.kind == Kind::FailWall) s0 = static_cast<int>(std::floor((box.min().x - climbSearchReach_ - at.x) / L));
        int s1 = static_cast<int>(std::floor((box.max().x + margin + trail - at.x) / L));
        // A gate or part whose middle the character has just passed can still be touched: it
        // stays in the first slice until it is out of reach.
        int middle = static_cast<int>(std::floor((box.center.x - at.x) / L));
        if (middle < 0 && box.max().x + margin >= at.x) middle = 0;
        if (f.kind == Kind::Gate || f.kind == Kind::Crystal) s0 = s1 = middle;
        s0 = std::max(s0, 0);
        s1 = std::min(s1, slices_ - 1);
        if (s0 > s1) continue;
        float cost = 0;
        switch (f.kind) {
        case Kind::Enemy: cost = kEnemyCost + static_cast<float>(stackSize); break;
        case Kind::Obstacle: {
            // The beam takes the first carried part it reaches and every part above it.
            const float bottom = box.min().y;
            int lost = 0;
            if (stack_)
                for (std::size_t k = 0; k < stack_->ladderStacked.size(); ++k) {
                    IStackable* p = stack_->ladderStacked[k].lookup();
                    if (p && p->GetTransformable()->GetMyTransform().position().y + kPartTop > bottom) {
                        lost = static_cast<int>(stack_->ladderStacked.size() - k);
                        break;
                    }
                }
            cost = lost > 0 ? static_cast<float>(lost) + kBeamCost : 0.05f;
            break;
        }
        case Kind::LoseOne: cost = stackSize > 0 ? kPadCostPerSlice : 0.05f; break;
        case Kind::FailWall: cost = kFailWallCost + static_cast<float>(stackSize); break;
        default: break;
        }
        const bool hurts =
            f.kind == Kind::Enemy || f.kind == Kind::Obstacle || f.kind == Kind::LoseOne || f.kind == Kind::FailWall;
        // Each feels a different part of the character: pickups and pads its body, gates and
        // enemies its narrower sensor, beams the carried parts, which are wider than the body.
        const float feels = f.kind == Kind::Gate || f.kind == Kind::Enemy ? settings_.sensorHalfWidth
                            : f.kind == Kind::Obstacle                    ? settings_.partHalfWidth
                                                                          : settings_.bodyHalfWidth;
        const float reach = box.extents.z + feels + (hurts ? kHazardMargin : 0.0f) +
                            (f.kind == Kind::FailWall ? kDeadlyMargin : 0.0f);
        // The lanes within reach, found by arithmetic and widened by one on each side; the test
        // below still decides each lane, so rounding here changes nothing. The lanes that pass
        // are one run: the distance to the prop only grows away from it.
        int jFirst = 0, jLast = lanes_ - 1;
        const float below = (box.center.z - reach + settings_.reach) / settings_.laneStep;
        const float above = (box.center.z + reach + settings_.reach) / settings_.laneStep;
        if (std::isfinite(below) && std::isfinite(above)) {
            jFirst = std::max(static_cast<int>(Clamp(std::floor(below), 0.0f, static_cast<float>(lanes_))) - 1, 0);
            jLast = std::min(static_cast<int>(Clamp(std::ceil(above), -1.0f, static_cast<float>(lanes_ - 1))) + 1, lanes_ - 1);
        }
        int hitLo = lanes_, hitHi = -1;
        for (int j = jFirst; j <= jLast; ++j) {
            const float z = -settings_.reach + static_cast<float>(j) * settings_.laneStep;
            if (std::fabs(z - box.center.z) >= reach) continue;
            hitLo = std::min(hitLo, j), hitHi = j;
        }
        if (hitLo > hitHi) continue;
        const auto small = [](int v) { return static_cast<int8_t>(v); };
        marks_.push_back(Mark{box.center.z, reach, cost, small(static_cast<int>(f.kind)), small(std::clamp(colour, -1, kColours)),
                              small(s0), small(s1), small(std::clamp(middle, -1, kMaxSlices)), small(hitLo), small(hitHi)});
    }
    if (marks_.size() == lastMarks_.size() &&
        (marks_.empty() || std::memcmp(marks_.data(), lastMarks_.data(), marks_.size() * sizeof(Mark)) == 0))
        return false;
    // Only the lanes last frame's props reached hold anything to clear.
    for (int s = 0; s < slices_; ++s) {
        for (int j = filled_[s].lo; j <= filled_[s].hi; ++j) cells_[s][j] = Cell{};
        filled_[s] = Span{};
    }
    for (const Mark& mark : marks_) {
        for (int j = mark.lo; j <= mark.hi; ++j) {
            const float z = -settings_.reach + static_cast<float>(j) * settings_.laneStep;
            for (int s = mark.s0; s <= mark.s1; ++s) {
                Cell& cell = cells_[s][j];
                switch (static_cast<Kind>(mark.kind)) {
                case Kind::Part: {
                    // Through the middle of a part counts a little more than at its edge.
                    const float sure = 1 - 0.3f * std::fabs(z - mark.centerZ) / mark.reach;
                    if (mark.colour < 0 || mark.colour >= kColours) break;
                    if (s == mark.middle) cell.parts[mark.colour] += sure;
                    cell.touches[mark.colour] += 1;
                    cell.allTouches += 1;
                    break;
                }
                case Kind::Gate: cell.gate = mark.colour; break;
                case Kind::Crystal: cell.bonus += kCrystalValue; break;
                default: cell.cost += mark.cost; break;
                }
            }
        }
        for (int s = mark.s0; s <= mark.s1; ++s)
            filled_[s] = Span{std::min(filled_[s].lo, static_cast<int>(mark.lo)), std::max(filled_[s].hi, static_cast<int>(mark.hi))};
    }
    return true;
}

float LaneBot::Plan(const Vector3& at, int stackSize, int colour, float blockedFor, float blockSeconds, float speed) {
    const bool changed = Fill(at, stackSize, speed);
    const float step = settings_.laneStep;
    const int shift = std::max(1, static_cast<int>(std::lround(settings_.sideSpeed * settings_.sliceLength / step)));
    const int start = std::clamp(static_cast<int>(std::lround((at.z + settings_.reach) / step)), 0, lanes_ - 1);
    constexpr float kNone = -1e30f;

    // Before the first slice only the character's own lane and colour are reachable.
    auto* prev = &score_[0];
    auto* cur = &score_[1];
    for (int j = 0; j < lanes_; ++j) (*prev)[j].fill(kNone);
    (*prev)[start][std::clamp(colour, 0, kColours - 1)] = 0;
    // A gate passed while an earlier change still blocks changes does nothing, and every gate
    // that does act blocks the next ones for a while: each best path keeps the slice from which
    // gates act again. (Kept beside the best score, not as part of the state: gates are few.)
    const int blockSlices = static_cast<int>(std::ceil(blockSeconds * speed / settings_.sliceLength));
    const int blockedNow = static_cast<int>(std::ceil(std::max(0.0f, blockedFor) * speed / settings_.sliceLength));
    // The same grid from the same start gives the same path: a third of the frames or so, where
    // the character covers less than a slice's edge and nothing within reach moves.
    const PlanFrom from{start, std::clamp(colour, 0, kColours - 1), blockSlices, blockedNow, levelColour_};
    if (!changed && from == planFrom_) return planned_;
    planFrom_ = from;
    auto* prevBlock = &block_[0];
    auto* curBlock = &block_[1];
    for (int j = 0; j < lanes_; ++j) (*prevBlock)[j].fill(blockedNow);

    // Only states some path reaches take part: the lanes within reach of the start so far and
    // the colours the gates behind can have given. Skipping the rest skips only states the
    // loops below would pass over anyway, in the same order, so the plan is the same.
    int lo = start, hi = start;
    unsigned colours = 1u << std::clamp(colour, 0, kColours - 1);
    for (int s = 0; s < slices_; ++s) {
        // The cost of a shift by d lanes in this slice, as kShiftCost * (1 + 0.1 s) * d.
        std::array<float, kMaxLanes> shiftCost;
        const float perLane = kShiftCost * (1 + 0.1f * static_cast<float>(s));
        for (int d = 0; d <= shift && d < kMaxLanes; ++d) shiftCost[static_cast<std::size_t>(d)] = perLane * static_cast<float>(d);
        // The lanes this slice can reach; the next slice reads no others, so no others are set.
        const int jLo = std::max(0, lo - shift), jHi = std::min(lanes_ - 1, hi + shift);
        for (int j = jLo; j <= jHi; ++j) (*cur)[j].fill(kNone);
        int nextLo = lanes_, nextHi = -1;
        unsigned nextColours = 0;
        // What each cell gives a path wearing each colour, before the cost of getting there: for
        // the colours some path wears and those a gate of the slice gives. An empty cell gives
        // nothing, exactly as the sum below makes of it.
        const int tLo = std::max(jLo, filled_[s].lo), tHi = std::min(jHi, filled_[s].hi);
        unsigned gates = 0;
        for (int j = tLo; j <= tHi; ++j) {
            const int gate = cells_[s][j].gate;
            if (gate >= 0 && gate < kColours) gates |= 1u << gate;
        }
        const bool anyGate = gates != 0;
        std::array<std::array<float, kMaxLanes>, kColours> base;
        for (int n = 0; n < kColours; ++n) {
            if (!((colours | gates) & (1u << n))) continue;
            for (int j = jLo; j <= jHi; ++j) base[n][j] = 0;
            for (int j = tLo; j <= tHi; ++j) {
                const Cell& cell = cells_[s][j];
                const float wrong = cell.allTouches - cell.touches[n];
                base[n][j] = cell.parts[n] * kPartValue - wrong * kWrongColourCost + cell.bonus - cell.cost;
            }
        }
        auto reach = [&](int j) {
            nextLo = std::min(nextLo, j);
            nextHi = std::max(nextHi, j);
        };
        // Without a gate a path keeps its colour, so each colour is a search of its own, run for
        // all lanes at once: one pass per shift, the shifts in the order of the lane they come
        // from, so the first of equal bests wins as in the gate loop below. A state no path
        // reaches needs no test of its own: kNone plus a gain of a few parts rounds back to
        // kNone, which never beats the best so far.
        for (int c = 0; c < kColours; ++c) {
            if (!(colours & (1u << c))) continue;
            std::array<float, kMaxLanes> before;
            for (int from = lo; from <= hi; ++from) before[from] = (*prev)[from][c];
            std::array<float, kMaxLanes> best;
            std::array<int, kMaxLanes> bestFrom;
            for (int j = jLo; j <= jHi; ++j) {
                best[j] = kNone;
                bestFrom[j] = -1;
            }
            // Shifts so far that they lead off the reached lanes from every lane looked at add nothing.
            const int dLo = std::max(-shift, lo - jHi), dHi = std::min(shift, hi - jLo);
            for (int d = dLo; d <= dHi; ++d) {
                const float shiftHere = shiftCost[static_cast<std::size_t>(std::abs(d))];
                const int first = std::max(jLo, lo - d), last = std::min(jHi, hi - d);
                int j = first;
#if defined(__SSE2__)
                // Four lanes at a time; each lane does the same single-precision sum and the
                // same ordered comparison as the loop after it, so the bits match.
                const __m128 shiftV = _mm_set1_ps(shiftHere);
                const __m128i step = _mm_setr_epi32(0, 1, 2, 3);
                for (; j + 3 <= last; j += 4) {
                    const __m128 v = _mm_add_ps(_mm_loadu_ps(&before[static_cast<std::size_t>(j + d)]),
                                                _mm_sub_ps(_mm_loadu_ps(&base[c][static_cast<std::size_t>(j)]), shiftV));
                    float* bestAt = &best[static_cast<std::size_t>(j)];
                    auto* fromAt = reinterpret_cast<__m128i*>(&bestFrom[static_cast<std::size_t>(j)]);
                    const __m128 was = _mm_loadu_ps(bestAt);
                    const __m128 better = _mm_cmpgt_ps(v, was);
                    _mm_storeu_ps(bestAt, _mm_or_ps(_mm_and_ps(better, v), _mm_andnot_ps(better, was)));
                    const __m128i mask = _mm_castps_si128(better);
                    const __m128i from = _mm_add_epi32(_mm_set1_epi32(j + d), step);
                    _mm_storeu_si128(fromAt, _mm_or_si128(_mm_and_si128(mask, from), _mm_andnot_si128(mask, _mm_loadu_si128(fromAt))));
                }
#endif
                for (; j <= last; ++j) {
                    const float v = before[j + d] + (base[c][j] - shiftHere);
                    const bool better = v > best[j];
                    best[j] = better ? v : best[j];
                    bestFrom[j] = better ? j + d : bestFrom[j];
                }
            }
            for (int j = jLo; j <= jHi; ++j) {
                const int from = bestFrom[j];
                if (from < 0) continue;
                const int gate = cells_[s][j].gate;
                if (gate >= 0 && gate < kColours) continue;
                (*cur)[j][c] = best[j];
                from_[s][j][c] = Step{static_cast<int8_t>(from), static_cast<int8_t>(c)};
                (*curBlock)[j][c] = (*prevBlock)[from][c];
                nextColours |= 1u << c;
                reach(j);
            }
        }
        for (int j = jLo; anyGate && j <= jHi; ++j) {
            const Cell& cell = cells_[s][j];
            if (!(cell.gate >= 0 && cell.gate < kColours)) continue;
            bool reached = false;
            for (int from = std::max(lo, j - shift); from <= std::min(hi, j + shift); ++from) {
                const float shiftHere = shiftCost[static_cast<std::size_t>(std::abs(j - from))];
                for (int c = 0; c < kColours; ++c) {
                    if (!(colours & (1u << c))) continue;
                    const float before = (*prev)[from][c];
                    if (before == kNone) continue;
                    const bool acts = s >= (*prevBlock)[from][c];
                    const int now = acts ? cell.gate : c;
                    const float gain = base[now][j] - shiftHere;
                    if (before + gain > (*cur)[j][now]) {
                        (*cur)[j][now] = before + gain;
                        from_[s][j][now] = Step{static_cast<int8_t>(from), static_cast<int8_t>(c)};
                        (*curBlock)[j][now] = acts ? s + blockSlices : (*prevBlock)[from][c];
                        nextColours |= 1u << now;
                        reached = true;
                    }
                }
            }
            if (reached) reach(j);
        }
        lo = nextLo;
        hi = nextHi;
        colours = nextColours;
        std::swap(prev, cur);
        std::swap(prevBlock, curBlock);
    }

    // The best end, ties to the lane nearest the character's (then the lower lane, then colour).
    int bestLane = start, bestColour = 0;
    float best = kNone;
    // Lanes no path reaches hold nothing set this plan, and could not win if they did.
    for (int j = lo; j <= hi; ++j)
        for (int c = 0; c < kColours; ++c) {
            // Past the plan's end the level's own colour is what most parts have: a path that ends
            // in another colour (a gate whose way back is blocked) pays for the parts it will miss.
            const float v = (*prev)[j][c] - (levelColour_ >= 0 && c != levelColour_ ? kOffColourCost : 0.0f);
            if (v > best || (v == best && std::abs(j - start) < std::abs(bestLane - start))) {
                best = v;
                bestLane = j;
                bestColour = c;
            }
        }
    const int lead = std::clamp(static_cast<int>(std::lround(settings_.lead / settings_.sliceLength)), 0, slices_ - 1);
    int lane = bestLane, c = bestColour;
    for (int s = slices_ - 1; s > lead; --s) {
        const Step back = from_[s][lane][c];
        lane = back.lane;
        c = back.colour;
    }
    planned_ = -settings_.reach + static_cast<float>(lane) * step;
    return planned_;
}

// ---- The hand

// The plan of `reactionDelay` ago: every frame's plan goes into the ring, and the finger acts on
// the newest one old enough. Until there is one the hand holds still.
float LaneBot::Delayed(float planned, float now) {
    if (settings_.reactionDelay <= 0) return planned;
    decisions_[static_cast<std::size_t>(decisionNext_)] = Decision{world_.time(), planned};
    decisionNext_ = (decisionNext_ + 1) % kMaxDelayFrames;
    decisionCount_ = std::min(decisionCount_ + 1, kMaxDelayFrames);
    const double due = world_.time() - settings_.reactionDelay + 1e-6;
    for (int k = 1; k <= decisionCount_; ++k) {
        const Decision& d = decisions_[static_cast<std::size_t>((decisionNext_ - k + kMaxDelayFrames) % kMaxDelayFrames)];
        if (d.time <= due) return d.z;
    }
    // A delay longer than the ring holds acts on the oldest plan it has.
    if (decisionCount_ == kMaxDelayFrames) return decisions_[static_cast<std::size_t>(decisionNext_)].z;
    return now;
}

// A person's aim is off, and stays off by the same amount while the aim is the same: the error
// is drawn again only when the bot means to go somewhere new (a change of more than a few
// centimetres; less is the plan's own flicker between neighbouring paths).
float LaneBot::Aimed(float intended) {
    if (settings_.aimNoise <= 0) return intended;
    constexpr float kNewAim = 0.2f;
    if (!aiming_ || std::fabs(intended - intended_) > kNewAim) {
        // Box and Muller's normal draw, from the bot's own numbers so the level's are untouched.
        const double u = 1.0 - Uniform(noise_);  // (0, 1]: the log stays finite
        const double v = Uniform(noise_);
        aimError_ = settings_.aimNoise * static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v));
        intended_ = intended;
        aiming_ = true;
    }
    return Clamp(intended + aimError_, -settings_.reach, settings_.reach);
}

// ---- Dragging

void LaneBot::Steer(engine::TouchInput& input, float z, float pending) {
    const auto& screen = engine::Screen::Current();
    const float width = static_cast<float>(screen.width);
    const Vector2 home{width * 0.5f, static_cast<float>(screen.height) * 0.3f};
    if (!fingerDown_) {
        // A press on the interface would be the interface's, not a drag: wait until it is clear.
        if (input.IsPointerOverGui(home)) return;
        input.FingerDown(kFinger, home);
        finger_ = home;
        fingerDown_ = true;
        return;
    }
    const float error = targetZ_ - (z + pending);
    if (std::fabs(error) < 0.02f) return;
    const float pixelsPerMetre = settings_.dragPerLane * width / settings_.laneWidth;
    // The track's +z is the character's left: a drag to the right of the screen moves it to -z.
    const float dx = Clamp(-0.5f * error * pixelsPerMetre, -0.12f * width, 0.12f * width);
    const Vector2 to{finger_.x + dx, finger_.y};
    if (to.x < width * 0.08f || to.x > width * 0.92f) {
        input.FingerUp(kFinger, finger_);
        fingerDown_ = false;
        return;
    }
    input.FingerMove(kFinger, to);
    finger_ = to;
}

void LaneBot::Frame(engine::TouchInput& input) {
    if (before_) before_(input);
    if (world_.sceneLoadCount() != sceneLoad_) {
        // A new level: its props are built; the finger of the last level comes off.
        sceneLoad_ = world_.sceneLoadCount();
        if (fingerDown_) input.FingerUp(kFinger, finger_);
        fingerDown_ = false;
        ReadLevel();
        targetZ_ = 0;
        frames_ = 0;
        decisionCount_ = 0;
        aiming_ = false;
    }
    if (!player_ || !player_->activeInHierarchy()) return;
    // On a ladder the finger rests: a drag would pull the character off the rung it climbs to.
    // What was decided before the climb is stale once it is over.
    if (crawler_ && crawler_->climbUp) {
        decisionCount_ = 0;
        return;
    }
    const Vector3 at = player_->transform().position();
    const int stackSize = stack_ ? static_cast<int>(stack_->ladderStacked.size()) : 0;
    const int colour = stack_ ? static_cast<int>(stack_->currentType) : 0;
    const float pending = steering_ ? steering_->remainingDelta.z : 0.0f;
    if (frames_++ % kColourCountEvery == 0) CountLevelColour(at.x);
    // Gates act again once the last colour change is this old; the run covers ground at the
    // drive's speed meanwhile.
    const float blockedFor = manager_ ? static_cast<float>(manager_->typeChangeCounter - world_.time()) : 0.0f;
    const float blockSeconds = manager_ ? manager_->typeChangeBlocker : 0.0f;
    const float speed = drive_ ? std::max(drive_->forwardSpeed, 1.0f) : 8.0f;
    const float planned = Plan({at.x, at.y, at.z + pending}, stackSize, colour, blockedFor, blockSeconds, speed);
    targetZ_ = Aimed(Delayed(planned, at.z + pending));
    Steer(input, at.z, pending);
}

}  // namespace game
