#pragma once
// The front ends beside this one: rungs-display (the window, GL and audio) and rungs-shot (GL
// alone, headless). A command that needs one becomes it, in its own process.
#include <filesystem>

namespace app {

// The front end called `name` in this executable's folder.
std::filesystem::path FrontEnd(const char* name);

// Becomes the front end `name` with this process's words, so the exit status, the output and the
// process are the command's own; returns (1) only when that cannot start, having said why.
int HandOff(const char* name, const char* command);

}  // namespace app
