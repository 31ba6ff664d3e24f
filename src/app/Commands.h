#pragma once
// Subcommands of `rungs` register themselves here, one file each (CmdPlay.cpp, CmdLevels.cpp...),
// so main stays one screen long.
#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace app {

// Adds a subcommand to the application; the callback it sets runs the command and returns the
// exit status: 0 on success, 2 on bad arguments or unreadable content (reason on stderr).
using CommandSetup = std::function<void(CLI::App& root, int& exitStatus)>;

std::vector<CommandSetup>& Registry();

struct RegisterCommand {
    explicit RegisterCommand(CommandSetup setup) { Registry().push_back(std::move(setup)); }
};

// Common options.
struct CommonOptions {
    std::string dataDir;  // empty: $XDG_DATA_HOME/rungs
    bool dev = false;     // developer run: the debug log is written
};
CommonOptions& Common();

}  // namespace app
