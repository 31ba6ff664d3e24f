#pragma once
// How the level being played ended. What ends the level sets it (the landing that wins,
// the crawler that hits a wall or falls flat, a front end that gives up); `rungs sim` and
// analytics read it instead of guessing from the order of events. One per world; the game scene
// clears it when it builds, and the first outcome of a level stands.
#include <string>
#include <string_view>
#include <utility>

#include "engine/World.h"

enum class LevelOutcomeKind { None, Success, FailWall, FailEmpty, Timeout };

struct LevelOutcome {
    LevelOutcomeKind kind = LevelOutcomeKind::None;
    std::string reason;  // why a failure happened, in the game's own words ("HitWall", "FallFlat")
    // A climb that failed: the parts the ladder had and about how many the wall's top needed, for
    // the fail screen to say; -1 when unknown.
    int partsCarried = -1;
    int partsNeeded = -1;

    bool decided() const { return kind != LevelOutcomeKind::None; }

    // "success", "fail-wall", "fail-empty", "timeout", or "none" while the level is undecided.
    static std::string_view Name(LevelOutcomeKind kind) {
        switch (kind) {
            case LevelOutcomeKind::Success: return "success";
            case LevelOutcomeKind::FailWall: return "fail-wall";
            case LevelOutcomeKind::FailEmpty: return "fail-empty";
            case LevelOutcomeKind::Timeout: return "timeout";
            case LevelOutcomeKind::None: break;
        }
        return "none";
    }
    std::string_view name() const { return Name(kind); }

    // The outcome of the running world's level.
    static LevelOutcome& Current() { return engine::World::Current().Singleton<LevelOutcome>(); }

    // Records the level's end; a later call in the same level changes nothing.
    static void Set(LevelOutcomeKind k, std::string why = {}) {
        auto& o = Current();
        if (o.decided() || k == LevelOutcomeKind::None) return;
        o.kind = k;
        o.reason = std::move(why);
    }
    static void Clear() { Current() = LevelOutcome{}; }
};
