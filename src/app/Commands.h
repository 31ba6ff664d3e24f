#pragma once
// The subcommands of `rungs`: each takes a plain struct of its options and returns its exit status
// (0 on success, 2 on bad arguments or unreadable content, with the reason on stderr). Only
// CommandLine.cpp knows the command-line library: it reads the words into these structs, so a
// command's file compiles without that library's headers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/Scenarios.h"
#include "bot/LaneBotSettings.h"

namespace app {

// Options every command shares.
struct CommonOptions {
    std::string dataDir;  // empty: $XDG_DATA_HOME/rungs
    bool dev = false;     // developer run: the debug log is written
    std::vector<std::string> words;  // the command line as given, the program's name first
};
CommonOptions& Common();

struct PlayOptions {
    int level = -1;
    std::string window = "1280x720";
    std::string content = RUNGS_CONTENT_DIR;
    long long quitAfterFrames = 0;  // 0: play until asked to quit
    std::string trace;  // a file for the character's and the camera's positions
    double traceEvery = 1.0;
};
int RunPlay(const PlayOptions& options);

struct SimOptions {
    std::optional<int> level;
    std::string levels;  // "A-B"
    int count = 1;       // without a level: how many levels to play on from the save
    std::optional<int32_t> seed;
    std::string bot = "lanes";
    game::LaneBotSettings human = game::HumanLaneBotSettings();
    bool json = false;
    bool detail = false;
    std::string upgrades;  // "start=2,income=1"
    std::optional<int> lastBonus;
    std::optional<int> jobs;
    double timeout = 240;
    std::string trace;  // a file for the character's and the camera's positions
    double traceEvery = 1.0;
    std::string content = RUNGS_CONTENT_DIR;
};
int RunSim(const SimOptions& options);

struct ShotOptions {
    int level = 0;
    double at = 0;
    std::string out;
    std::string size = "1280x720";
    std::string bot = "none";
    std::string content = RUNGS_CONTENT_DIR;
};
int RunShot(const ShotOptions& options);

struct LevelsOptions {
    std::optional<int> level;
    std::string levels;  // "A-B"
    std::optional<int> seed;
    int lastBonus = 0;
    bool json = false;
    std::string content = RUNGS_CONTENT_DIR;
};
int RunLevels(const LevelsOptions& options);

struct SaveOptions {
    bool reset = false;  // false: show
    bool json = false;   // show only
};
int RunSave(const SaveOptions& options);

struct BenchOptions {
    std::vector<std::string> only;
    bool list = false;
    bench::Options run;
};
int RunBench(const BenchOptions& options);

struct BalanceOptions {
    std::string levels = "0-100";
    std::string seeds = "1-5";
    std::string bots = "lanes,human,none";
    bool levelSeeds = false;  // seed S plays level L with 1000 S + L
    std::string upgrades;     // "start=2,income=1": every run starts with these
    std::string startParts;   // "A-B": the human-like bot again at each of these START PARTS levels
    int jobs = 0;  // 0: one per core
    std::string out;
    double timeout = 240;
    game::LaneBotSettings human = game::HumanLaneBotSettings();
    std::string content = RUNGS_CONTENT_DIR;
};
int RunBalance(const BalanceOptions& options);

}  // namespace app
