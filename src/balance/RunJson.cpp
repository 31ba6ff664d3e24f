/*
 * Writes a run's detail into a JSON row and reads a whole row back into a Run. Both functions
 * spell out the same key names, so a key renamed in AddDetail must be renamed in ParseRun as well.
 */
#include "balance/RunJson.h"

#include <nlohmann/json.hpp>

namespace balance {

void AddDetail(const RunDetail& detail, nlohmann::ordered_json& row) {
    row["chunks"] = detail.chunks;
    auto climbs = nlohmann::ordered_json::array();
    for (const Climb& c : detail.climbs)
        climbs.push_back({{"chunk", c.chunk}, {"carried", c.carried}, {"used", c.used}, {"passed", c.passed}, {"across", c.across}});
    row["climbs"] = std::move(climbs);
    row["partsAtEnd"] = detail.partsAtEnd;
    row["failChunk"] = detail.failChunk;
}

bool ParseRun(const std::string& line, Run& run) {
    // With exceptions off, malformed text gives a discarded value, which is no object, so the next
    // test turns away both broken JSON and rows such as a bare number.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    try {
        run.level = j.at("level").get<int>();
        run.seed = j.at("seed").get<int32_t>();
        run.kind = j.at("kind").get<std::string>();
        run.outcome = j.at("outcome").get<std::string>();
        run.multiplier = j.at("multiplier").get<int>();
        run.levelScore = j.at("levelScore").get<int>();
        run.seconds = j.at("seconds").get<double>();
        run.earned = j.at("earned").get<int>();
        // The climbs are appended below, so a Run already used for another row must lose its old
        // ones first.
        run.detail = RunDetail{};
        run.detail.chunks = j.at("chunks").get<std::vector<std::string>>();
        for (const auto& c : j.at("climbs"))
            run.detail.climbs.push_back({c.at("chunk").get<std::string>(), c.at("carried").get<int>(), c.at("used").get<int>(),
                                         c.at("passed").get<bool>(), c.at("across").get<bool>()});
        run.detail.partsAtEnd = j.at("partsAtEnd").get<int>();
        run.detail.failChunk = j.at("failChunk").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

}  // namespace balance
