// The `rungs` executable: every front end of the game as a subcommand. This is the one file that
// includes the command-line library, whose header alone took 10 s to compile in each command's
// file: here the words become the commands' plain option structs (app/Commands.h).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/Commands.h"
#include "app/NumberChecks.h"
#include "engine/Log.h"

namespace app {

// One object for the whole process, built on the first call. The parser writes --dev and
// --data-dir straight into it and main stores the raw words; the commands read it instead of
// getting these values as arguments. The data directory stays empty unless the option is given,
// and RunSim reads an empty one as progress in memory only.
CommonOptions& Common() {
    static CommonOptions options;
    return options;
}

namespace {

// Registers the command without running it. The options are static because CLI11 keeps references
// to the bound fields and fills them during the later parse, long after this function has
// returned; a plain local would dangle. The callback also runs during that parse and passes the
// exit status out through main's variable. The other Add functions work the same way.
void AddBench(CLI::App& root, int& status) {
    static BenchOptions options;
    CLI::App* cmd = root.add_subcommand("bench", "run the performance scenarios and print their figures");
    cmd->add_option("--scenario", options.only, "run only these scenarios (default: all)");
    cmd->add_flag("--list", options.list, "list the scenarios and stop");
    cmd->add_option("--steps", options.run.steps, "measured steps per scenario")
        ->check(WholeNumber(1, 1000000))
        ->capture_default_str();
    // No default is captured for the help here, since the fallback differs from scenario to
    // scenario.
    cmd->add_option("--warmup", options.run.warmup, "steps run before measuring (default: each scenario's own)")
        ->check(WholeNumber(0, 1000000));
    cmd->callback([&status] { status = RunBench(options); });
}

void AddLevels(CLI::App& root, int& status) {
    static LevelsOptions options;
    CLI::App* cmd = root.add_subcommand("levels", "print the kind and chunk order of levels");
    auto* level = cmd->add_option("--level", options.level, "one level number (0 is the first level)")
                      ->check(WholeNumber(0));
    // The exclusion holds in both directions, whichever option comes first on the line; Explain
    // words the resulting fault.
    cmd->add_option("--levels", options.levels, "a range of level numbers A-B (default 0-30)")->excludes(level);
    cmd->add_option("--seed", options.seed,
                    "level seed of the first level listed; it advances by one per level as the game's does "
                    "(default: the level number, as on a fresh save)")
        ->check(WholeNumber(INT32_MIN, INT32_MAX));
    cmd->add_option("--last-bonus", options.lastBonus,
                    "the level number of the last bonus level won (default 0: none yet)")
        ->check(WholeNumber(0));
    cmd->add_flag("--json", options.json, "one JSON object per level");
    cmd->add_option("--content", options.content, "the content directory")->capture_default_str();
    cmd->callback([&status] { status = RunLevels(options); });
}

void AddPlay(CLI::App& root, int& status) {
    static PlayOptions options;
    CLI::App* cmd = root.add_subcommand("play", "play the game in a window (a click or touch starts, Esc quits); without a display, play the next levels headless with the bot on a copy of the save");
    cmd->add_option("--level", options.level,
                    "play this level (0 is the first) and on from it; the saved level is never lowered, and it "
                    "moves on only once you win a level at or past it (default: the saved level)")
        ->check(WholeNumber(0));
    // Bound to the shared options rather than to PlayOptions. save and sim bind the same field,
    // which is harmless because one run reaches at most one command.
    cmd->add_option("--data-dir", Common().dataDir, "where progress is saved (default $XDG_DATA_HOME/rungs)");
    cmd->add_option("--window", options.window, "the window's size in pixels, WxH (made smaller, in the same shape, where the display has less room)")->capture_default_str();
    cmd->add_option("--content", options.content, "the content directory")->capture_default_str();
    // Hidden: the start-up benchmark times a run to its first frame.
    cmd->add_option("--quit-after-frames", options.quitAfterFrames, "quit after this many frames")
        ->check(WholeNumber(1, std::numeric_limits<long long>::max()))
        ->group("");
    cmd->add_option("--trace", options.trace,
                    "write the character's and the camera's positions to this file at an interval of game time, "
                    "one JSON line each: t, level, x, y, z, camera [x, y, z]");
    cmd->add_option("--trace-every", options.traceEvery, "seconds of game time between trace lines")
        ->check(Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    cmd->callback([&status] { status = RunPlay(options); });
}

// Two nested commands share one options object and one entry point, RunSave; which callback runs
// decides between looking and resetting.
void AddSave(CLI::App& root, int& status) {
    static SaveOptions options;
    auto* save = root.add_subcommand("save", "show or reset the player's saved progress");
    // Exactly one of show and reset must follow. A bare "rungs save" therefore ends as a parse
    // fault, which Explain turns into a question naming both.
    save->require_subcommand(1);
    auto* show = save->add_subcommand("show", "start the save store as the game does and print every saved value");
    auto* reset = save->add_subcommand("reset", "reset the saved progress to the defaults");
    for (auto* cmd : {show, reset})
        cmd->add_option("--data-dir", Common().dataDir, "data directory (default $XDG_DATA_HOME/rungs)");
    show->add_flag("--json", options.json, "print JSON");
    show->callback([&status] { status = RunSave(options); });
    // The reset choice is made only here, so RunSave sees it set for no other words. It makes
    // RunSave open the store for writing, where show opens it read-only.
    reset->callback([&status] {
        options.reset = true;
        options.json = false;
        status = RunSave(options);
    });
}

void AddShot(CLI::App& root, int& status) {
    static ShotOptions options;
    CLI::App* cmd = root.add_subcommand("shot", "render the game at a game time, headless, to a PNG");
    cmd->add_option("--level", options.level, "the level to build (0 is the first level)")
        ->check(WholeNumber(0))
        ->capture_default_str();
    // RunShot checks the same bounds again, because "nan" gets through this check.
    cmd->add_option("--at", options.at, "seconds of game time to play before the frame is taken")
        ->check(Number(0, 3600, "seconds"))
        ->capture_default_str();
    // Without it the parse fails before RunShot is called, so no level is built for a picture that
    // has nowhere to go.
    cmd->add_option("--out", options.out, "the PNG file to write")->required();
    cmd->add_option("--size", options.size, "the picture's size in pixels, WxH")->capture_default_str();
    // Any text is accepted here; RunShot does the parsing and also refuses "human", which is a
    // valid bot for sim.
    cmd->add_option("--bot", options.bot,
                    "who steers after the press: none (the character runs straight on) or lanes (the bot of "
                    "rungs sim, so the shot shows the level as played)")
        ->capture_default_str();
    cmd->add_option("--content", options.content, "the content directory")->capture_default_str();
    cmd->callback([&status] { status = RunShot(options); });
}

// The human-like bot's hand, set the same way for sim and for balance (which hands it on to the
// sim runs it starts).
void AddHumanHand(CLI::App& cmd, game::LaneBotSettings& human) {
    // The fields are bound by reference, so the settings passed in must outlive the parse; both
    // callers pass a member of their static options. The defaults shown in the help are the values
    // those settings hold at this moment.
    cmd.add_option("--reaction-delay", human.reactionDelay,
                    "human bot: seconds between what it sees and its finger's move")
        ->check(Number(0, 2, "seconds"))
        ->capture_default_str();
    cmd.add_option("--lead", human.lead,
                    "human bot: metres ahead along its plan it aims at, to make up for the delay")
        ->check(Number(0, 20, "metres"))
        ->capture_default_str();
    cmd.add_option("--aim-noise", human.aimNoise,
                    "human bot: metres its aim is off (standard deviation, drawn again for each new aim)")
        ->check(Number(0, 3, "metres"))
        ->capture_default_str();
    cmd.add_option("--horizon", human.lookAhead, "human bot: metres of track ahead it plans over")
        ->check(Number(1, 40, "metres"))
        ->capture_default_str();
    cmd.add_option("--bot-seed", human.noiseSeed,
                    "human bot: the seed of its aim's errors, mixed with each level's number and seed")
        ->check(WholeNumber(0, UINT32_MAX))
        ->capture_default_str();
}

void AddSim(CLI::App& root, int& status) {
    static SimOptions options;
    CLI::App* cmd = root.add_subcommand(
        "sim", "play levels headless with a steering bot, as the game plays them, and report how each ended");
    // This option, --levels and --count choose among three ways to play, and the exclusions let at
    // most one be given. The first two make RunSim play a fixed range, a single level being a
    // range of one; otherwise it goes on from the save.
    auto* level = cmd->add_option("--level", options.level, "play this one level number (0 is the first level)")
                      ->check(WholeNumber(0));
    auto* levels = cmd->add_option("--levels", options.levels, "play each level number of the range A-B")->excludes(level);
    // Counts levels played, not levels won: a lost level is played again and uses up another of
    // the count. The default of an option not given does not trip the exclusions.
    cmd->add_option("--count", options.count,
                    "without --level(s): how many levels to play on from the saved level, as the game goes on")
        ->check(WholeNumber(1, 100000))
        ->excludes(level)
        ->excludes(levels)
        ->capture_default_str();
    // In a range the seed rises by one per level number: --levels 3-5 --seed 10 plays with 10, 11
    // and 12, and without --seed with 3, 4 and 5. RunSim adds in 64 bits and cuts back to 32, so
    // the level after seed 2147483647 gets -2147483648.
    cmd->add_option("--seed", options.seed,
                    "level seed of the first level played (default: the save's; in a range, the first level "
                    "number, as `rungs levels` lists it); it advances as the game's does")
        ->check(WholeNumber(INT32_MIN, INT32_MAX));
    cmd->add_option("--bot", options.bot,
                    "none, lanes (plans the track ahead and drags at once) or human (the lanes bot with a "
                    "person's hand: it reacts late and aims off, as the options below set)")
        ->capture_default_str();
    AddHumanHand(*cmd, options.human);
    cmd->add_option("--data-dir", Common().dataDir,
                    "play on from the save in this directory and keep the progress there; a saved level is "
                    "never lowered (default: a fresh save in memory only)");
    cmd->add_option("--timeout", options.timeout, "game seconds before a level counts as a timeout")
        ->check(Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    cmd->add_flag("--json", options.json,
                  "one JSON object per level: level, kind, seed, outcome, reason, multiplier, levelScore, score, "
                  "frames, seconds");
    cmd->add_option("--trace", options.trace,
                    "write the character's and the camera's positions to this file at an interval of game time, "
                    "one JSON line each: t, level, x, y, z, camera [x, y, z]");
    cmd->add_option("--trace-every", options.traceEvery, "seconds of game time between trace lines")
        ->check(Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    // When it is left out, RunSim does not touch the value in the save, which is different from
    // passing 0.
    cmd->add_option("--last-bonus", options.lastBonus,
                    "the last bonus level won, as the save keeps it: that number plays as a regular level")
        ->check(WholeNumber(0));
    cmd->add_option("--upgrades", options.upgrades,
                    "start with these upgrade levels as if bought, e.g. start=3,income=2 (start: START PARTS, "
                    "income: INCOME); a save in memory only");
    // The need for --json is enforced in RunSim rather than by the parser, so the message can say
    // what to add.
    cmd->add_flag("--detail", options.detail,
                  "with --json: each object also holds earned (what the main score gained), chunks (the level's "
                  "chunks in order), climbs (each climb's chunk, parts carried, parts used, passed, across a gap), "
                  "partsAtEnd (parts brought to the end piece, -1 if never reached) and failChunk");
    // Giving the option at all, even as --jobs 1, switches RunSim to child processes. It then
    // refuses to run without --levels, or together with --data-dir or --trace.
    cmd->add_option("--jobs", options.jobs,
                    "with --levels: play each level alone (as --level L --seed S plays it), this many at once in "
                    "processes of their own; the rows come in level order, the same for every number of jobs")
        ->check(WholeNumber(1, 256));
    cmd->add_option("--content", options.content, "the content directory")->capture_default_str();
    cmd->callback([&status] { status = RunSim(options); });
}

void AddBalance(CLI::App& root, int& status) {
    static BalanceOptions options;
    CLI::App* cmd = root.add_subcommand(
        "balance", "play a range of levels with several bots and seeds across cores and write a report of charts");
    // Levels, seeds, bots, upgrades and START PARTS get no check from the parser; their text goes
    // to RunBalance as typed.
    cmd->add_option("--levels", options.levels, "the level numbers A-B")->capture_default_str();
    cmd->add_option("--seeds", options.seeds, "level seeds, as ranges or lists (\"1-5\", \"1,4,9\")")->capture_default_str();
    cmd->add_flag("--level-seeds", options.levelSeeds,
                  "seed S plays level L with the level seed 1000 S + L, so every level of every seed has a layout of "
                  "its own (without it each level plays the seeds as given, as sim --level L --seed S does)");
    cmd->add_option("--bots", options.bots, "bots to play with (none, lanes, human), with commas")->capture_default_str();
    cmd->add_option("--upgrades", options.upgrades, "every run starts with these upgrade levels, as sim --upgrades");
    cmd->add_option("--start-parts", options.startParts,
                    "START PARTS levels A-B: the human-like bot plays every level and seed again at each, for the "
                    "chart of lost walls and wins against START PARTS");
    // No default is captured, as it depends on the machine's number of cores.
    cmd->add_option("--jobs", options.jobs, "runs at once, each a process of its own (default: one per core)")
        ->check(WholeNumber(1, 256));
    cmd->add_option("--out", options.out,
                    "directory for index.html (the charts), report.json (their figures) and runs.jsonl (every row)")
        ->required();
    cmd->add_option("--timeout", options.timeout, "game seconds before a level counts as a timeout")
        ->check(Number(0.001, 3600, "seconds"))
        ->capture_default_str();
    AddHumanHand(*cmd, options.human);
    cmd->add_option("--content", options.content, "the content directory")->capture_default_str();
    cmd->callback([&status] { status = RunBalance(options); });
}

// "rungs", "rungs sim", "rungs save show": the command the words reached before a fault.
const CLI::App& Reached(const CLI::App& root, std::string& name) {
    // Overwrites whatever the caller's string held. The walk starts at the root and adds one name
    // per level, so "rungs save show --x" gives "rungs save show" and returns the app of show.
    name = "rungs";
    const CLI::App* at = &root;
    // Called without a filter, get_subcommands returns only those met on the command line, and it
    // still does after the parse has thrown. Taking the front is enough because the root and save
    // each accept at most one.
    for (std::vector<CLI::App*> subs = at->get_subcommands(); !subs.empty(); subs = at->get_subcommands()) {
        at = subs.front();
        name += " " + at->get_name();
    }
    return *at;
}

// A fault in the words, in the words of the game's other messages rather than the parser's own
// ("Could not convert", "A subcommand is required", "The following argument was not expected").
std::string Explain(const CLI::App& root, const CLI::ParseError& e) {
    // The branches go from a missing nested command, through the parser's error types, to a
    // general form. A branch whose expected wording is not found falls through, so a change in the
    // parser's texts costs clarity but still gives a message. Each result starts with the command
    // reached and ends with the pointer to its help.
    std::string command;
    const CLI::App& at = Reached(root, command);
    std::string what = e.what();
    if (what.starts_with(": ")) what.erase(0, 2);  // a hidden option's check has no name before it
    const std::string help = "; " + command + " --help explains it";
    // The true makes this include words left over inside nested commands, not just the root's own.
    std::vector<std::string> extra = root.remaining(true);
    // Tested before the error's type, so any fault under a bare "rungs save" is answered by asking
    // for show or reset. The root needs no command and never gets here.
    if (at.get_require_subcommand_min() > 0 && at.get_subcommands().empty()) {
        std::string names;
        // With a filter, even one that accepts everything, get_subcommands lists the declared
        // commands instead of those met.
        for (const CLI::App* sub : at.get_subcommands([](const CLI::App*) { return true; }))
            names += (names.empty() ? "" : " or ") + sub->get_name();
        // "rungs save foo" names foo as the unknown command; a leftover that starts with a dash is
        // passed over and gets the plain question below.
        for (const std::string& word : extra)
            if (!word.starts_with('-'))
                return fmt::format("{}: unknown command \"{}\" (say {}{})", command, word, names, help);
        return fmt::format("{}: say which: {}{}", command, names, help);
    }
    // Casting a pointer yields null for another error type, so the tests can follow one another
    // without exceptions. The check for leftovers guards the front() below.
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && !extra.empty()) {
        const std::string& word = extra.front();
        if (word.starts_with('-')) return fmt::format("{}: there is no option {}{}", command, word, help);
        return fmt::format("{}: \"{}\" is not an option's value here (options start with --){}", command, word, help);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        // "Could not convert: --seed = abc"
        const auto colon = what.find(": "), equals = what.find(" = ");
        // For the text above, the colon is at 17 and the equals sign's space at 25, so the name is
        // the 6 characters from 19, "--seed", and the value starts at 28. The conditions keep npos
        // out of this arithmetic.
        if (colon != std::string::npos && equals != std::string::npos && equals > colon)
            return fmt::format("{}: {} wants a number, got \"{}\"{}", command, what.substr(colon + 2, equals - colon - 2),
                               what.substr(equals + 3), help);
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // "--bot: 1 required TEXT missing"
        const auto colon = what.find(':');
        // The error type also covers other mismatches in the number of values, so the word
        // "missing" is required before saying that a value is wanted.
        if (colon != std::string::npos && what.find("missing") != std::string::npos)
            return fmt::format("{}: {} wants a value after it{}", command, what.substr(0, colon), help);
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
        // "--level excludes --levels"
        const auto at = what.find(" excludes ");
        // The 10 skipped below is the length of " excludes " with both spaces: in the example it
        // is found at 7, and the second name starts at 17. This position hides the outer variable
        // of the same name.
        if (at != std::string::npos)
            return fmt::format("{}: {} and {} cannot be given together{}", command, what.substr(0, at),
                               what.substr(at + 10), help);
    }
    // Failed range checks and missing required options end here with the parser's own text, as in
    // "rungs shot: --out is required" followed by the help pointer.
    return fmt::format("{}: {}{}", command, what, help);
}

}  // namespace
}  // namespace app

// Registers every command, checks the command word, then parses; the chosen command runs inside
// the parse and leaves its result in status. Faults in the words return 2, and a run without a
// command prints the help and returns 0.
int main(int argc, char** argv) {
    app::Common().words.assign(argv, argv + argc);
    CLI::App root{"rungs: a 3D runner that climbs walls on the ladder it carries"};
    root.set_version_flag("--version", std::string("rungs ") + RUNGS_VERSION);
    root.add_flag("--dev", app::Common().dev, "developer run: write the game's debug log to stderr");
    // None is allowed, for the plain help at the end; more than one is not, and Reached relies on
    // that.
    root.require_subcommand(0, 1);
    int status = 0;
    // The list compiles only while all these functions have the same signature. Its order is the
    // order of the commands in the help and in the unknown-command message.
    for (auto add : {app::AddBalance, app::AddBench, app::AddLevels, app::AddPlay, app::AddSave, app::AddShot, app::AddSim})
        add(root, status);
    // CLI11 runs this once the root's parsing is complete but before the commands' own callbacks,
    // so the debug log is already on when the command starts.
    root.parse_complete_callback([] { if (app::Common().dev) engine::Application::isEditor(true); });
    // The root takes only flags, so its first other word names the command; CLI11 would call an
    // unknown one just "not expected".
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        // "rungs --dev sim" skips --dev and checks sim. If the root ever got an option with a
        // separate value, that value would be taken for the command here.
        if (word.starts_with('-')) continue;
        std::string names;
        bool known = false;
        for (CLI::App* sub : root.get_subcommands([](CLI::App*) { return true; })) {
            names += (names.empty() ? "" : ", ") + sub->get_name();
            // The loop does not stop at a match, so the list of names is complete for the message.
            // check_name applies the parser's own matching rules.
            known = known || sub->check_name(std::string(word));
        }
        // Only the first such word is judged here; later ones belong to the command, and Explain
        // reports them if they do not fit.
        if (known) break;
        std::fprintf(stderr, "rungs: unknown command \"%s\" (the commands are: %s; rungs --help explains them)\n",
                     argv[i], names.c_str());
        return 2;
    }
    try {
        root.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports help and version requests as exceptions too, with exit code 0; root.exit
        // prints the text asked for.
        if (e.get_exit_code() == 0) return root.exit(e);  // --help, --version
        std::fprintf(stderr, "%s\n", app::Explain(root, e).c_str());
        return 2;
    }
    if (root.get_subcommands().empty()) std::printf("%s", root.help().c_str());
    return status;
}
