/*
 * Runs the executable through a shell under `timeout`, with its output sent to files in a scratch
 * directory, and turns the wait status into an exit code. In the background variant both `running`
 * and `Stop` can collect the child, and `reaped` keeps that to one time, since a collected pid may
 * be given to another process.
 */
#include "support/RunRungs.h"

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TempDirectory.h"

namespace testing_support {

namespace {
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

CommandResult RunRungs(const std::string& args, int timeoutSeconds) {
    TempDirectory scratch;
    const auto out = scratch / "stdout", err = scratch / "stderr";
    const std::string cmd = "timeout " + std::to_string(timeoutSeconds) + " " + std::string(RUNGS_BINARY) + " " +
                            args + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    // The files are read while the result is being built, before `scratch` is destroyed and
    // removes them.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

struct RungsInBackground::Impl {
    TempDirectory scratch;
    pid_t pid = -1;
    int status = -1;
    bool reaped = false;
};

RungsInBackground::RungsInBackground(const std::string& env, const std::string& args, int timeoutSeconds)
    : impl_(new Impl) {
    // `exec` lets `env`, and then `timeout`, take the shell's place, so `pid` is the process that
    // `Stop` has to signal.
    const std::string cmd = "exec env " + env + " timeout " + std::to_string(timeoutSeconds) + " " +
                            std::string(RUNGS_BINARY) + " " + args + " >" + (impl_->scratch / "stdout").string() +
                            " 2>" + (impl_->scratch / "stderr").string();
    impl_->pid = fork();
    if (impl_->pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only if `execl` fails; `_exit` keeps the child from running the test program's
        // exit handlers.
        _exit(127);
    }
}

RungsInBackground::~RungsInBackground() {
    if (impl_->pid > 0 && !impl_->reaped) Stop();
    delete impl_;
}

bool RungsInBackground::running() {
    if (impl_->pid <= 0 || impl_->reaped) return false;
    int raw = 0;
    if (waitpid(impl_->pid, &raw, WNOHANG) == impl_->pid) {
        impl_->reaped = true;
        impl_->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }
    return true;
}

CommandResult RungsInBackground::Stop() {
    if (impl_->pid > 0 && !impl_->reaped) {
        kill(impl_->pid, SIGTERM);  // `timeout` hands it on to rungs
        int raw = 0;
        waitpid(impl_->pid, &raw, 0);
        impl_->reaped = true;
        impl_->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return {impl_->status, Slurp(impl_->scratch / "stdout"), Slurp(impl_->scratch / "stderr")};
}

}  // namespace testing_support
