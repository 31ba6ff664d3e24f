#pragma once
// Gives the memory a scene freed back to the system once the next scene stands. Without it the
// allocator keeps the footprint of the largest level played so far for the rest of the run.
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

}  // namespace app
