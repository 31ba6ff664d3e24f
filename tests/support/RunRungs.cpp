#include "support/RunRungs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TempDirectory.h"

namespace testing_support {

CommandResult RunRungs(const std::string& args, int timeoutSeconds) {
    TempDirectory scratch;
    const auto out = scratch / "stdout", err = scratch / "stderr";
    const std::string cmd = "timeout " + std::to_string(timeoutSeconds) + " " + std::string(RUNGS_BINARY) + " " +
                            args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

}  // namespace testing_support
