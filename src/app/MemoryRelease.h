#pragma once
// Gives the memory a scene freed back to the system once the next scene stands. Without it the
// allocator keeps the footprint of the largest level played so far for the rest of the run. And
// at the end of a command, gives the whole process back at once.
#include "engine/World.h"

namespace app {

class ReleaseFreedMemory final : public engine::System {
public:
    ReleaseFreedMemory();
    void OnSceneUnloading() override { pending_ = true; }
    // The first frame of the new scene: the old scene is gone and the new one built by then.
    void Input() override;

private:
    bool pending_ = false;
};

// Ends the process with `status` once everything written to stdio is out, leaving the world, the
// window and the libraries to the system, which takes a process's pages back in one go: taking a
// level down object by object (and a GL context thread by thread) only to exit cost a twentieth
// of a one-frame sim or of a shot. Call it where the command is done: what it had to save is
// saved, what it had to write is written. In the sanitizer build it returns `status` instead, so
// the caller's scopes take everything down and the sanitizers check that teardown.
int EndProcess(int status);

}  // namespace app
