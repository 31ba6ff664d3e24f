#pragma once
// Runs the `rungs` executable as a player would, and hands back its exit status and output.
#include <string>

namespace testing_support {

struct CommandResult {
    int status = -1;  // the exit status; -1 when the run did not exit normally
    std::string out, err;
};

// `rungs <args>`, bounded by `timeoutSeconds` so a run that never ends fails the test instead of
// hanging it.
CommandResult RunRungs(const std::string& args, int timeoutSeconds = 300);

}  // namespace testing_support
