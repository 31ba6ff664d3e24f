// The order of a frame's hooks when the hooks themselves switch components on and off, add and
// destroy them: every component in the order it was added, each as it stands when the frame
// reaches it. The game's outcomes depend on it (who reads a value first in a frame).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct Hooks : Component {
    int id = 0;
    std::vector<std::string>* journal = nullptr;
    // Run once, at this component's hook of the frame they are set for.
    std::function<void()> onFixed, onUpdate, onLate;
    void Note(char what) { journal->push_back(std::string(1, what) + std::to_string(id)); }
    static void Once(std::function<void()>& f) {
        auto run = std::move(f);
        f = nullptr;
        if (run) run();
    }
    void FixedUpdate() override { Note('F'); Once(onFixed); }
    void Update() override { Note('U'); Once(onUpdate); }
    void LateUpdate() override { Note('L'); Once(onLate); }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

struct Row {
    std::vector<Hooks*> c;
    std::vector<std::string> journal;
    World* world;
    GameObject* holder = nullptr;

    Row(World& w, int n) : world(&w) {
        // World settings: a frame is exactly one physics step.
        for (int i = 0; i < n; ++i) {
            auto& h = w.CreateObject("c" + std::to_string(i)).AddComponent<Hooks>();
            h.id = i;
            h.journal = &journal;
            c.push_back(&h);
        }
        w.Step();  // every one has started
        journal.clear();
    }
    std::string Frame() {
        journal.clear();
        world->Step();
        return Joined(journal);
    }
};

WorldSettings OneStepAFrame() {
    WorldSettings s;
    s.fixedDeltaTime = 0.02;
    s.frameDeltaTime = 0.02;
    return s;
}

}  // namespace

TEST(FrameOrder, AHookSeesTheOthersAsTheyStandWhenTheFrameReachesThem) {
    struct Case {
        const char* story;
        std::function<void(Row&)> before;  // the frame before: who is switched off
        std::function<void(Row&)> act;     // set up the hooks of the frame looked at
        const char* frame;
        const char* next;
    };
    const std::vector<Case> cases = {
        {"nothing happens: creation order, fixed then update then late", nullptr, nullptr,
         "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"an earlier one switches a later one on: it runs in the same frame",
         [](Row& r) { r.c[3]->enabled(false); },
         [](Row& r) { r.c[1]->onUpdate = [&r] { r.c[3]->enabled(true); }; },
         "F0 F1 F2 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"an earlier one switches a later one off: it is skipped from then on",
         nullptr, [](Row& r) { r.c[1]->onUpdate = [&r] { r.c[3]->enabled(false); }; },
         "F0 F1 F2 F3 F4 U0 U1 U2 U4 L0 L1 L2 L4", "F0 F1 F2 F4 U0 U1 U2 U4 L0 L1 L2 L4"},
        {"a later one switches an earlier one on: it waits for the late hooks",
         [](Row& r) { r.c[1]->enabled(false); },
         [](Row& r) { r.c[3]->onUpdate = [&r] { r.c[1]->enabled(true); }; },
         "F0 F2 F3 F4 U0 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"switched off and on again before the frame reaches it: it runs once",
         nullptr, [](Row& r) { r.c[0]->onUpdate = [&r] { r.c[2]->enabled(false), r.c[2]->enabled(true); }; },
         "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"one switches itself off and its neighbours on and off: the rest keep their turn",
         [](Row& r) { r.c[4]->enabled(false); },
         [](Row& r) {
             r.c[2]->onUpdate = [&r] { r.c[2]->enabled(false), r.c[1]->enabled(false), r.c[3]->enabled(false), r.c[4]->enabled(true); };
         },
         "F0 F1 F2 F3 U0 U1 U2 U4 L0 L4", "F0 F4 U0 U4 L0 L4"},
        {"a physics step switches a later one on: its fixed hook runs in the same step",
         [](Row& r) { r.c[4]->enabled(false); },
         [](Row& r) { r.c[0]->onFixed = [&r] { r.c[4]->enabled(true); }; },
         "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"a component added in an update waits for the next frame, late hook included",
         nullptr,
         [](Row& r) {
             r.c[1]->onUpdate = [&r] {
                 auto& h = r.c[0]->gameObject().AddComponent<Hooks>();
                 h.id = 9;
                 h.journal = &r.journal;
             };
         },
         "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F3 F4 F9 U0 U1 U2 U3 U4 U9 L0 L1 L2 L3 L4 L9"},
        {"a hidden object's components stop, and start again where they stood",
         nullptr,
         [](Row& r) {
             r.c[0]->onUpdate = [&r] { r.c[2]->gameObject().SetActive(false); };
             r.c[3]->onLate = [&r] { r.c[2]->gameObject().SetActive(true); };
         },
         "F0 F1 F2 F3 F4 U0 U1 U3 U4 L0 L1 L3 L4", "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4"},
        {"one destroyed in an update still runs to the end of the frame, then never again",
         nullptr, [](Row& r) { r.c[1]->onUpdate = [&r] { r.world->Destroy(r.c[3]->gameObject()); }; },
         "F0 F1 F2 F3 F4 U0 U1 U2 U3 U4 L0 L1 L2 L3 L4", "F0 F1 F2 F4 U0 U1 U2 U4 L0 L1 L2 L4"},
    };
    for (const Case& k : cases) {
        World world(OneStepAFrame());
        Row row(world, 5);
        if (k.before) k.before(row), row.Frame();
        if (k.act) k.act(row);
        EXPECT_EQ(row.Frame(), k.frame) << k.story;
        EXPECT_EQ(row.Frame(), k.next) << k.story << " (the frame after)";
    }
}

// A level switches hundreds of props off and on again as the character passes, in any order:
// they keep the order they were added in.
TEST(FrameOrder, ManySwitchedOffAndOnAgainInAnyOrderKeepTheOrderTheyWereAddedIn) {
    World world(OneStepAFrame());
    Row row(world, 60);
    std::string all;
    for (int i = 0; i < 60; ++i) all += (all.empty() ? "U" : " U") + std::to_string(i);
    for (int round = 0; round < 3; ++round) {
        for (int i = round; i < 60; i += 2) row.c[static_cast<std::size_t>(i)]->enabled(false);
        row.Frame();
        // Back on from the last to the first, some of them over several frames.
        for (int i = 59; i >= 0; --i) {
            row.c[static_cast<std::size_t>(i)]->enabled(true);
            if (i % 17 == 0) row.Frame();
        }
        row.Frame();
        std::vector<std::string> updates;
        for (const auto& e : row.journal)
            if (e[0] == 'U') updates.push_back(e);
        EXPECT_EQ(Joined(updates), all) << "round " << round;
    }
}
