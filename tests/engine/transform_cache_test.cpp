// The world placement a transform keeps between reads: after any change anywhere up its chain it
// must read exactly (bit for bit) what walking the chain gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/World.h"

using namespace engine;

namespace {

// The chain walked afresh, with the same expressions the transform uses.
Vector3 WalkPoint(const Transform* t, Vector3 v) {
    // Scale, then rotation, then offset, from t itself up to the root; a null t gives v back
    // unchanged. Float results depend on the order and grouping of these operations, so rewriting
    // the expression could change the last bits and break the comparisons below.
    for (; t; t = t->parent()) v = t->localRotation() * (t->localScale() * v) + t->localPosition();
    return v;
}
Vector3 WalkPosition(const Transform& t) {
    // A local position is already in the parent's space, so the walk starts at the parent;
    // starting at t would apply its own offset twice.
    return t.parent() ? WalkPoint(t.parent(), t.localPosition()) : t.localPosition();
}
Quaternion WalkRotation(const Transform& t) {
    // Groups from the root down, (root * parent) * local. Float quaternion products are not
    // associative, so multiplying upwards from the child could round differently.
    return t.parent() ? WalkRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vector3 WalkScale(const Transform& t) { return t.parent() ? WalkScale(*t.parent()) * t.localScale() : t.localScale(); }

// Stricter than ==: memcmp tells -0 from +0 and accepts a NaN that has the same bits. T must have
// no padding, whose bytes would be compared too.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectFresh(const Transform& t, const char* after) {
    EXPECT_TRUE(SameBits(t.position(), WalkPosition(t))) << t.gameObject().name << " position after " << after;
    EXPECT_TRUE(SameBits(t.rotation(), WalkRotation(t))) << t.gameObject().name << " rotation after " << after;
    EXPECT_TRUE(SameBits(t.lossyScale(), WalkScale(t))) << t.gameObject().name << " scale after " << after;
    // The two checks go through both overloads of TransformPoint, the vector and the three floats.
    EXPECT_TRUE(SameBits(t.TransformPoint(Vector3(0)), WalkPoint(&t, Vector3(0))))
        << t.gameObject().name << " origin after " << after;
    EXPECT_TRUE(SameBits(t.TransformPoint(0.3f, -1.7f, 2.9f), WalkPoint(&t, {0.3f, -1.7f, 2.9f})))
        << t.gameObject().name << " point after " << after;
}

// The world comes first because members are initialised in order and the references after it are
// made from it; likewise a parent has to stand before its child.
struct Chain {
    World world;
    GameObject& grand = world.CreateObject("grandparent");
    GameObject& parent = world.CreateObject("parent", &grand.transform());
    GameObject& child = world.CreateObject("child", &parent.transform());
    GameObject& other = world.CreateObject("other");

    Chain() {
        grand.transform().localPosition({1.1f, 0.2f, -3.7f});
        grand.transform().localRotation(math::Euler(10, 33, -5));
        parent.transform().localPosition({0.4f, 1.3f, 0.9f});
        parent.transform().localRotation(math::Euler(-20, 71, 12));
        parent.transform().localScale({1.5f, 0.8f, 1.1f});
        child.transform().localPosition({-0.6f, 0.06f, 2.25f});
        child.transform().localRotation(math::Euler(3, -40, 7));
        other.transform().localPosition({7.3f, -2.1f, 0.5f});
        other.transform().localRotation(math::Euler(0, 123, 45));
        other.transform().localScale({0.7f, 1.3f, 2.0f});
    }
    // Includes the objects a change should not touch, so one disturbed by mistake shows up as
    // well.
    void ExpectAllFresh(const char* after) {
        for (GameObject* g : {&grand, &parent, &child, &other}) ExpectFresh(g->transform(), after);
    }
};

}  // namespace

TEST(TransformCache, EveryChangeUpTheChainReachesTheWorldPlacementRead) {
    Chain c;
    Transform& g = c.grand.transform();
    Transform& p = c.parent.transform();
    Transform& ch = c.child.transform();
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other and cannot be reordered freely. After the last re-parenting
    // the chain is other, parent, child, so moving the other object at the end has to reach two
    // levels down.
    const Step steps[] = {
        {"nothing", [] {}},
        {"the parent moving", [&] { p.localPosition({0.5f, 1.0f, -0.25f}); }},
        {"the grandparent moving", [&] { g.position({-4.0f, 0.3f, 2.2f}); }},
        {"the grandparent turning", [&] { g.Rotate({0, 17, 0}); }},
        {"the grandparent scaling", [&] { g.localScale({2.0f, 0.5f, 1.25f}); }},
        {"the parent scaling", [&] { p.localScale({0.9f, 1.9f, 0.4f}); }},
        {"the child placed in the world", [&] { ch.SetPositionAndRotation({3, 2, 1}, math::Euler(0, 90, 0)); }},
        {"re-parenting onto another object", [&] { ch.SetParent(&c.other.transform()); }},
        {"the old parent moving", [&] { p.localPosition({9, 9, 9}); }},
        {"the new parent turning", [&] { c.other.transform().localRotation(math::Euler(5, 6, 7)); }},
        {"re-parenting without keeping the world placement", [&] { ch.SetParent(&p, false); }},
        {"the middle of the chain detaching", [&] { p.SetParent(nullptr); }},
        {"the middle of the chain going under the child's old parent", [&] { p.SetParent(&c.other.transform()); }},
        {"a zero local position of either sign", [&] { ch.localPosition({-0.0f, 0.0f, -0.0f}); }},
        {"a mirrored scale", [&] { p.localScale({-1.0f, 1.0f, -2.0f}); }},
        {"the other object moving", [&] { c.other.transform().localPosition({-1, -2, -3}); }},
    };
    for (const Step& s : steps) {
        // The reads of the step before have filled whatever the transforms keep, so a change that
        // fails to invalidate it leaves an old value for the next check to find.
        s.change();
        c.ExpectAllFresh(s.name);
        c.ExpectAllFresh(s.name);  // a second read comes from what the first one kept
    }
}

namespace {
// Reads its world position as soon as it becomes active, as gameplay hooks do.
struct PlacementOnEnable : Component {
    Vector3 seen{0};
    void OnEnable() override { seen = transform().position(); }
};
}  // namespace

TEST(TransformCache, AHookRunByReparentingReadsTheNewPlacement) {
    World world;
    auto& hidden = world.CreateObject("hidden");
    hidden.transform().position({10, 0, 0});
    hidden.SetActive(false);
    auto& shown = world.CreateObject("shown");
    shown.transform().position({0, 5, 0});
    auto& item = world.CreateObject("item", &hidden.transform());
    item.transform().localPosition({1, 0, 0});
    auto& hook = item.AddComponent<PlacementOnEnable>();
    // Besides checking 10 + 1 = 11, this read makes the transform keep its placement under the old
    // parent, which is what the hook could wrongly get back.
    ASSERT_TRUE(SameBits(item.transform().position(), Vector3(11, 0, 0)));
    // Going under an active parent without keeping the world placement enables the hook while
    // the transform is being moved.
    item.transform().SetParent(&shown.transform(), false);
    // The local (1, 0, 0) is kept and added to the new parent's (0, 5, 0); a stale read would give
    // (11, 0, 0).
    EXPECT_TRUE(SameBits(hook.seen, Vector3(1, 5, 0)));
    // Reads again once the move is over, since the hook's read came in the middle of it and must
    // not have left a wrong value behind.
    EXPECT_TRUE(SameBits(item.transform().position(), WalkPosition(item.transform())));
}

TEST(TransformCache, LinksThatNeitherTurnNorScaleGiveTheSameBitsAsTheFullSum) {
    World world;
    auto& root = world.CreateObject("root");
    auto& plain = world.CreateObject("plain", &root.transform());
    auto& turned = world.CreateObject("turned", &plain.transform());
    auto& leaf = world.CreateObject("leaf", &turned.transform());
    // A -0 in an offset keeps the sign of a -0 reaching it; the full sum may have turned it to +0.
    root.transform().localPosition({-0.0f, 1.0f, -0.0f});
    plain.transform().localPosition({-0.0f, 2.5f, 0.0f});
    turned.transform().localRotation(math::Euler(0, 90, 0));
    leaf.transform().localPosition({0.0f, -0.0f, 1.0f});
    const float inf = std::numeric_limits<float>::infinity();
    // Ordinary values, zeros of both signs, numbers too small for a normal float, and an infinity.
    // Infinity times zero is NaN, so leaving out a multiplication can show in the result.
    const Vector3 points[] = {
        {0.3f, -1.7f, 2.9f}, {-0.0f, 1.0f, 2.0f}, {0.0f, -0.0f, -0.0f}, {1e-40f, -1e-40f, 0.0f}, {inf, 1.0f, 0.0f},
    };
    for (const Transform* t : {&root.transform(), &plain.transform(), &turned.transform(), &leaf.transform()})
        for (const Vector3& p : points)
            EXPECT_TRUE(SameBits(t->TransformPoint(p), WalkPoint(t, p)))
                << t->gameObject().name << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
    for (const Transform* t : {&plain.transform(), &turned.transform(), &leaf.transform()})
        EXPECT_TRUE(SameBits(t->position(), WalkPosition(*t))) << t->gameObject().name;
}

namespace {
// Told of moves the way the physics is: it reads the version of what it was told about.
struct MoveLog final : TransformObserver {
    std::vector<const Transform*> told;
    // Only notes the address, repeats included, and leaves the version unread so that the test
    // decides when that happens.
    void TransformMoved(Transform& t) override { told.push_back(&t); }
    void LayerChanged(Transform&) override {}
    bool Told(const Transform& t) const { return std::find(told.begin(), told.end(), &t) != told.end(); }
};
}  // namespace

// A character moved several times a frame with parts on its back, read in between or not: every
// transform below it reads where it is, and whoever watches one learns of each move before it
// next looks (its version differs exactly when something up its chain moved since).
TEST(TransformCache, MovesUnreadInBetweenStillReachEveryTransformBelowAndItsWatcher) {
    MoveLog log;  // outlives the world, whose objects move as they go
    World world;
    std::mt19937 rng(26);
    // Gives 0 to n - 1, so n must be above zero. Plain modulo on a fixed seed repeats the same
    // script with any standard library, which the standard distributions do not promise.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<Transform*> all;
    for (int i = 0; i < 14; ++i) {
        // Parents are picked among transforms already made, so no cycle can arise; the first is
        // always a root.
        Transform* parent = i > 0 && pick(4) != 0 ? all[static_cast<std::size_t>(pick(i))] : nullptr;
        Transform& t = world.CreateObject("t" + std::to_string(i), parent).transform();
        t.localPosition({0.1f * static_cast<float>(i), 1, 0});
        if (pick(2) == 0) t.observer = &log;
        all.push_back(&t);
    }
    std::vector<uint32_t> seen(all.size());
    std::vector<bool> moved(all.size(), true);
    // Building the tree already counted as moves. Reading the versions and clearing the log makes
    // the loop start with nothing pending.
    for (std::size_t i = 0; i < all.size(); ++i) seen[i] = all[i]->version();
    std::fill(moved.begin(), moved.end(), false);
    log.told.clear();
    auto index = [&](const Transform* t) {
        return static_cast<std::size_t>(std::find(all.begin(), all.end(), t) - all.begin());
    };
    // Relies on IsChildOf being true for the transform itself, because the one that moved must be
    // marked too.
    auto markBelow = [&](Transform& t) {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i]->IsChildOf(t)) moved[i] = true;
    };
    for (int step = 0; step < 3000; ++step) {
        Transform& t = *all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        const std::size_t i = index(&t);
        switch (pick(7)) {
        case 0: t.localPosition(t.localPosition() + Vector3(0.25f, 0, -0.5f)); markBelow(t); break;
        case 1: t.Rotate({0, 15, 0}); markBelow(t); break;
        // May write the scale it already has; that is marked as a move all the same, so the
        // version must change for an equal value too.
        case 2: t.localScale({pick(2) == 0 ? 1.0f : 1.5f, 1, 1}); markBelow(t); break;
        case 3: {
            Transform& to = *all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
            Transform* next = pick(4) == 0 ? nullptr : &to;
            // Going under itself or its own descendant would close a loop; keeping the same parent
            // is skipped, neither done nor marked.
            if ((next && next->IsChildOf(t)) || next == t.parent()) break;
            t.SetParent(next, pick(2) == 0);
            markBelow(t);
            break;
        }
        // Reading the placement leaves the moved mark set: it must not hide a pending move from
        // the version check.
        case 4:
            ASSERT_TRUE(SameBits(t.position(), WalkPosition(t))) << "step " << step;
            ASSERT_TRUE(SameBits(t.rotation(), WalkRotation(t))) << "step " << step;
            break;
        case 5: ASSERT_TRUE(SameBits(t.lossyScale(), WalkScale(t))) << "step " << step; break;
        default: {
            // Asks for at least one notice since the version was last read, not one per move, and
            // checks before the version is read again.
            if (t.observer && moved[i]) {
                ASSERT_TRUE(log.Told(t)) << "step " << step << ": a move was not told";
            }
            const uint32_t v = t.version();
            // Fails both ways: on a move the version missed and on a change of version without a
            // move.
            ASSERT_EQ(v != seen[i], static_cast<bool>(moved[i])) << "step " << step;
            seen[i] = v;
            moved[i] = false;
            // Drops every notice for this transform, or an old one would pass for the next move.
            // Those for the others stay until their own versions are read.
            std::erase(log.told, &t);
        }
        }
    }
}
