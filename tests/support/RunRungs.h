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

namespace testing_support {

// `rungs <args>` started in the background with the environment variables `env` ("NAME=value
// ..."), bounded by `timeoutSeconds` like RunRungs. Stop() asks it to quit as a window's close
// does (SIGTERM) and hands back what it did.
class RungsInBackground {
public:
    RungsInBackground(const std::string& env, const std::string& args, int timeoutSeconds = 120);
    ~RungsInBackground();
    RungsInBackground(const RungsInBackground&) = delete;
    RungsInBackground& operator=(const RungsInBackground&) = delete;

    bool running();
    CommandResult Stop();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace testing_support
