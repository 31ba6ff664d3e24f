/*
 * Picks the data directory from the option or the environment, creates it on request, and points
 * settings and analytics at it. DataDirectoryPath only works out the path, and
 * ResolveDataDirectory builds on it with the disk checks and the creation. Both throw
 * DataDirectoryError when the option is empty and neither variable holds an absolute path.
 * UseDataDirectory takes its path as given, without those checks.
 */
#include "engine/DataDirectory.h"

#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "engine/Analytics.h"
#include "engine/StoredSettings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The XDG base directory rules ignore a relative XDG_DATA_HOME.
fs::path DefaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty value counts as unset. With XDG_DATA_HOME "data" and HOME "/home/u", the result is
    // /home/u/.local/share/rungs.
    const bool relative = xdg && *xdg && !fs::path(xdg).is_absolute();
    if (xdg && *xdg && !relative) return fs::path(xdg) / "rungs";
    // A relative HOME would put the save wherever the game was started from: not a home either.
    const char* home = std::getenv("HOME");
    if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share" / "rungs";
    const std::string xdgSays = relative ? fmt::format("XDG_DATA_HOME is the relative path \"{}\", which the XDG rules "
                                                       "say to ignore", xdg)
                                         : std::string("XDG_DATA_HOME is not set");
    const std::string homeSays = home && *home ? fmt::format("HOME is the relative path \"{}\"", home)
                                               : std::string("HOME is not set");
    throw DataDirectoryError(fmt::format("no data directory: {}, and {}; pass --data-dir", xdgSays, homeSays));
}
}  // namespace

fs::path DataDirectoryPath(std::string_view option) { return option.empty() ? DefaultDirectory() : fs::path(option); }

fs::path ResolveDataDirectory(std::string_view option) {
    const fs::path dir = DataDirectoryPath(option);
    std::error_code ec;
    // The error_code overloads return false instead of throwing, so a failed lookup goes on to
    // create_directories, whose error is the one reported.
    if (fs::is_directory(dir, ec)) return dir;
    if (fs::exists(dir, ec))
        throw DataDirectoryError(fmt::format("data directory {} exists but is not a directory", dir.string()));
    fs::create_directories(dir, ec);
    if (ec) throw DataDirectoryError(fmt::format("cannot create data directory {}: {}", dir.string(), ec.message()));
    return dir;
}

void UseDataDirectory(const fs::path& dir) {
    StoredSettings::Current().Open(dir);
    AnalyticsBackend::Use(std::make_shared<JsonlAnalyticsBackend>(dir / JsonlAnalyticsBackend::kFileName));
}

}  // namespace engine
