/*
 * Resolves the data directory, then proves it writable by creating a temporary file there and
 * deleting it.
 */
#include "app/DataDirectoryCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "engine/DataDirectory.h"

namespace app {

std::filesystem::path WritableDataDirectory(std::string_view option) {
    const std::filesystem::path dir = engine::ResolveDataDirectory(option);
    // mkstemp overwrites the six X's in place, so the string must be mutable, and unlink later
    // removes the name it chose.
    std::string probe = (dir / ".rungs-write-check-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        throw engine::DataDirectoryError(
            fmt::format("data directory {} takes no new file ({}): give --data-dir a directory you can write",
                        dir.string(), std::strerror(errno)));
    close(fd);
    unlink(probe.c_str());
    return dir;
}

}  // namespace app
