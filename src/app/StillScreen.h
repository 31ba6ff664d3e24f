#pragma once
// Tells a window's loop whether the frame just stepped would look like the one on screen: while
// nothing moves (the start screen waiting for its press, a result screen that has counted up) the
// loop skips drawing and presenting, which on a software renderer is nearly all of a frame's cost.
// The picture is judged by what the renderers read: every active object's transform and the
// drawing state of its components (materials, meshes, lines, particles, interface rects, colours,
// texts, fills), and the screen's size.
#include <cstdint>

#include "engine/World.h"

namespace app {

class StillScreen {
public:
    // True when the frame must be drawn: the picture changed since the last drawn frame, or
    // `refresh` seconds of real time have passed since (a window uncovered shows the game again).
    bool ShouldDraw(engine::World& world, double now);

    // The picture's fingerprint; equal fingerprints draw the same frame.
    static std::uint64_t Fingerprint(engine::World& world);

    double refresh = 1.0;

private:
    std::uint64_t last_ = 0;
    double drawnAt_ = -1e9;
};

}  // namespace app
