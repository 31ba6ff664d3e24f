/*
 * Turns one level of a sweep into a child process's arguments, and the JSON line that child prints
 * back into a row. ChildSimArgs writes the settings out as text; ParseRow reads the plain fields
 * itself and leaves a run's detail to balance::ParseRun. The two share no state, so their option
 * names and JSON keys have to agree with what the sim command takes and prints.
 */
#include "app/LevelSweep.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "balance/RunJson.h"

namespace app {

namespace {
// Enough digits that the child reads back the very float the parent holds.
std::string Exact(double v) { return fmt::format("{:.9g}", v); }
}  // namespace

std::vector<std::string> ChildSimArgs(const ChildLevel& l, const std::string& bot, const LevelRunOptions& run,
                                      const std::string& content) {
    std::vector<std::string> a;
    // A flag of the root command, so it has to stand before the subcommand's name.
    if (Common().dev) a.push_back("--dev");
    a.insert(a.end(), {"sim", "--level", std::to_string(l.level), "--seed", std::to_string(l.seed), "--bot", bot,
                       "--timeout", Exact(run.timeout), "--content", content, "--json"});
    // Tests presence, not value: a last bonus of 0 is passed on too.
    if (l.lastBonus) a.insert(a.end(), {"--last-bonus", std::to_string(*l.lastBonus)});
    if (run.detail) a.push_back("--detail");
    if (!run.upgrades.empty()) a.insert(a.end(), {"--upgrades", game::UpgradeLevelsText(run.upgrades)});
    if (run.bot == Bot::Human) {
        const game::LaneBotSettings& h = run.human;
        a.insert(a.end(), {"--reaction-delay", Exact(h.reactionDelay), "--lead", Exact(h.lead), "--aim-noise",
                           Exact(h.aimNoise), "--horizon", Exact(h.lookAhead), "--bot-seed", std::to_string(h.noiseSeed)});
    }
    return a;
}

bool ParseRow(const std::string& line, LevelRow& row) {
    // With exceptions off, malformed text gives a discarded value, which is no object and fails
    // the next check.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return false;
    // A missing key or a wrong type throws, and the fields read before it stay overwritten: use
    // the row only after true.
    try {
        row.level = j.at("level").get<int>();
        row.kind = j.at("kind").get<std::string>();
        row.seed = j.at("seed").get<int32_t>();
        row.outcome = j.at("outcome").get<std::string>();
        row.reason = j.at("reason").get<std::string>();
        row.multiplier = j.at("multiplier").get<int>();
        row.levelScore = j.at("levelScore").get<int>();
        row.score = j.at("score").get<int>();
        row.frames = j.at("frames").get<long long>();
        row.seconds = j.at("seconds").get<double>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    if (j.contains("climbs")) {
        balance::Run run;
        if (!balance::ParseRun(line, run)) return false;
        row.earned = run.earned;
        row.detail = run.detail;
    }
    return true;
}

}  // namespace app
