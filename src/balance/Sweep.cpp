/*
 * Starts copies of the running program as child processes, collects what they print and hands the
 * results over in job order. RunJobs repeats four steps: start children while there is room, poll
 * their pipes, reap those whose two pipes have ended, and deliver the finished results that are
 * next in line. One loop does all of this, so `ready` runs inside it and a slow callback delays
 * the reading of the other children.
 */
#include "balance/Sweep.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace balance {

namespace {

struct Child {
    std::size_t index = 0;
    pid_t pid = -1;
    int out = -1, err = -1;  // read ends, -1 once drained
    JobResult result;
};

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Starts one job; false with the reason when it cannot.
bool Start(const std::string& self, const std::vector<std::string>& args, Child& child, std::string& error) {
    // Close-on-exec keeps a pipe's ends out of the other children: a sibling holding a write end
    // would put off the end of file by which Drain knows the output is complete. The copies that
    // dup2 makes on stdout and stderr lack the flag and so survive into the child.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        error = std::string("no pipe for a job: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        error = std::string("no pipe for a job: ") + std::strerror(errno);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<std::string> words{self};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of `words`, so `words` must be complete before this and outlive
    // the spawn.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's own write ends have to go as well, or the read ends would never see end of
    // file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        error = "cannot start " + self + ": " + std::strerror(rc);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return false;
    }
    child.out = outPipe[0];
    child.err = errPipe[0];
    return true;
}

// Reads what is there; closes the end at end of file.
void Drain(int& fd, std::string& into) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) CloseFd(fd);
}

}  // namespace

std::string SelfPath() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "rungs";
    return std::string(path, static_cast<std::size_t>(n));
}

bool RunJobs(const std::vector<std::vector<std::string>>& jobList, int jobs,
             const std::function<void(std::size_t, JobResult&)>& ready, std::string& error) {
    const std::string self = SelfPath();
    const std::size_t most = static_cast<std::size_t>(jobs < 1 ? 1 : jobs);
    std::vector<std::unique_ptr<Child>> running;
    std::map<std::size_t, JobResult> finished;  // waiting for an earlier job
    // `next` is the first job not yet started, `handed` the first not yet delivered; the jobs
    // between them are running or wait in `finished`.
    std::size_t next = 0, handed = 0;
    bool ok = true;
    while (handed < jobList.size()) {
        while (ok && running.size() < most && next < jobList.size()) {
            auto child = std::make_unique<Child>();
            child->index = next;
            if (!Start(self, jobList[next], *child, error)) {
                ok = false;
                break;
            }
            ++next;
            running.push_back(std::move(child));
        }
        if (running.empty()) {
            // Nothing runs and nothing more can start: the rest never ran.
            for (; handed < jobList.size(); ++handed) {
                auto it = finished.find(handed);
                JobResult none;
                ready(handed, it != finished.end() ? it->second : none);
            }
            break;
        }
        std::vector<pollfd> fds;
        for (const auto& c : running) {
            if (c->out >= 0) fds.push_back({c->out, POLLIN, 0});
            if (c->err >= 0) fds.push_back({c->err, POLLIN, 0});
        }
        if (!fds.empty() && ::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            error = std::string("waiting for the jobs failed: ") + std::strerror(errno);
            ok = false;
        }
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (auto& c : running) {
                if (c->out == p.fd) Drain(c->out, c->result.out);
                else if (c->err == p.fd) Drain(c->err, c->result.err);
            }
        }
        // A child whose output has ended is done once it has exited.
        for (std::size_t i = 0; i < running.size();) {
            Child& c = *running[i];
            if (c.out >= 0 || c.err >= 0) {
                ++i;
                continue;
            }
            // Reaping comes after both pipes have ended, so no output is lost; the wait holds up
            // the loop until the child exits.
            int status = 0;
            while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Exit code 3 stays 3; a child ended by signal 11 gives 139.
            c.result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            finished.emplace(c.index, std::move(c.result));
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // If job 2 ends first it waits here until 0 and 1 have gone out. Each result is erased
        // right after its call, so the callback must move or copy what it wants to keep.
        for (auto it = finished.find(handed); it != finished.end(); it = finished.find(handed)) {
            ready(handed, it->second);
            finished.erase(it);
            ++handed;
        }
    }
    return ok;
}

}  // namespace balance
