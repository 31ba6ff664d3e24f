#pragma once
// The data directory of a command that keeps progress, refused before anything is played when it
// cannot take a file: a directory of the kernel's (sysfs, procfs) or a read-only mount lets a
// directory be listed but not written, and only a write tells.
#include <filesystem>
#include <string_view>

namespace app {

// The directory for `option` (empty: the default), made when missing, in which a new file was
// just made and removed again. Throws engine::DataDirectoryError naming the directory otherwise.
std::filesystem::path WritableDataDirectory(std::string_view option);

}  // namespace app
