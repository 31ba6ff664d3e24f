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
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "rungs";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "rungs";
    throw DataDirectoryError("no data directory: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
}
}  // namespace

fs::path DataDirectoryPath(std::string_view option) { return option.empty() ? DefaultDirectory() : fs::path(option); }

fs::path ResolveDataDirectory(std::string_view option) {
    const fs::path dir = DataDirectoryPath(option);
    std::error_code ec;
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
