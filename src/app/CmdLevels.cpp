// `rungs levels`: which kind of level each level number is and which chunks it holds in which
// order, from the same choices the level builder makes, without building a scene.
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/LevelRange.h"
#include "content/Content.h"
#include "levels/LevelPlan.h"

int app::RunLevels(const LevelsOptions& o) {
    int first = 0, last = 30;
    if (o.level) {
        first = last = *o.level;
    } else if (!o.levels.empty() && !app::ParseLevelRange(o.levels, first, last)) {
        std::fprintf(stderr, "rungs levels: --levels wants A-B with 0 <= A <= B, got \"%s\"\n", o.levels.c_str());
        return 2;
    }
    game::Content content;
    try {
        content = game::LoadContent(o.content);
    } catch (const game::ContentError& e) {
        std::fprintf(stderr, "rungs levels: %s\n", e.what());
        return 2;
    }
    const Levels::LevelPlanSettings settings = content.PlanSettings();
    if (!o.json)
        std::printf("%5s  %-10s  %11s  %6s  %6s  %s\n", "level", "kind", "seed", "chunks", "length", "order");
    // Counted wide: a range that ends at the largest level number must not wrap around.
    for (long long wide = first; wide <= last; ++wide) {
        const int level = static_cast<int>(wide);
        // A fresh save reaches level L with seed L: both advance together after every won level.
        // A given seed is the first listed level's, and advances the same way.
        const long long seedWide = static_cast<long long>(o.seed.value_or(first)) + (level - first);
        const auto seed = static_cast<int32_t>(static_cast<uint32_t>(seedWide));
        const Levels::LevelPlan plan = Levels::PlanLevel(level, seed, o.lastBonus, settings);
        const std::vector<std::string> chunks = content.ChunkNames(level, plan);
        const float length = content.TrackLength(chunks);
        if (o.json) {
            nlohmann::ordered_json row;
            row["level"] = level;
            row["kind"] = std::string(Levels::LevelKindName(plan.kind));
            row["seed"] = seed;
            row["numberOfChunks"] = chunks.size();
            row["chunks"] = chunks;
            row["length"] = length;
            std::printf("%s\n", row.dump().c_str());
        } else {
            std::string order;
            for (const std::string& c : chunks) order += (order.empty() ? "" : ", ") + c;
            std::printf("%5d  %-10s  %11d  %6zu  %6.0f  %s\n", level, std::string(Levels::LevelKindName(plan.kind)).c_str(),
                        seed, chunks.size(), length, order.c_str());
        }
    }
    return 0;
}
