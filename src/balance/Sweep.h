#pragma once
// Many runs of this same program side by side: each job is a command line of `rungs` (say
// `sim --level 7 --seed 3 --json`), run as a child process with its output captured. At most
// `jobs` run at once; the results come back in the order the jobs were given, whatever order
// they finish in.
//
// Why processes rather than worlds on threads: a run alone in a process is exactly
// `rungs sim --level L --seed S`, by construction — no state of one level (the save, the
// engine's random source, the object pool, a singleton someone forgot) can reach another's, and
// a run that crashes or hangs costs only its own row. A process start costs a few milliseconds
// against the hundreds a level takes to play.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace balance {

struct JobResult {
    int status = -1;  // the exit status; 128 + the signal when a signal ended it; -1 if it never ran
    std::string out, err;
};

// The path of the running executable, for starting copies of it.
std::string SelfPath();

// Runs every job with at most `jobs` at once (at least one) and calls `ready` with each result in
// job order, as soon as it and all before it have finished. Returns false, with the reason in
// `error`, when a child could not be started (the jobs already started still finish).
bool RunJobs(const std::vector<std::vector<std::string>>& jobList, int jobs,
             const std::function<void(std::size_t index, JobResult& result)>& ready, std::string& error);

}  // namespace balance
