#pragma once
// Where the game keeps what outlives a run (stored settings, the analytics log): the directory
// given on the command line, else $XDG_DATA_HOME/rungs, else ~/.local/share/rungs.
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace engine {

// Raised when no data directory can be found or made; the message names the directory.
class DataDirectoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data directory for `option` (empty: the default), created with its parents when missing.
std::filesystem::path ResolveDataDirectory(std::string_view option);
// The same directory's path, for commands that only look: nothing is created.
std::filesystem::path DataDirectoryPath(std::string_view option);

// Points the current world's stored settings and analytics at `dir`: the settings load from it
// (and save to it from then on), analytics lines are appended to its analytics.jsonl.
void UseDataDirectory(const std::filesystem::path& dir);

}  // namespace engine
