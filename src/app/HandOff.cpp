/*
 * Finds a sibling executable through /proc/self/exe and replaces this process with it by execv,
 * passing on the stored command line.
 */
#include "app/HandOff.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"

namespace app {

std::filesystem::path FrontEnd(const char* name) {
    std::error_code e;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", e);
    // When the link can't be read, the path is relative to the working directory, such as
    // ./rungs-shot.
    return (e ? std::filesystem::path(".") : self.parent_path()) / name;
}

int HandOff(const char* name, const char* command) {
    const std::string path = FrontEnd(name).string();
    std::vector<std::string> words = Common().words;
    if (words.empty()) words.push_back("rungs");
    words[0] = path;
    // A successful execv discards unflushed stdio buffers, so pending output has to go out first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    std::fprintf(stderr, "rungs %s: cannot start %s: %s (it is built beside rungs)\n", command, path.c_str(),
                 std::strerror(errno));
    return 1;
}

}  // namespace app
