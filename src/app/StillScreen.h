#pragma once
// Tells a window's loop whether the frame just stepped would look like the one on screen: while
// nothing moves (the start screen waiting for its press, a result screen that has counted up) the
// loop skips drawing and presenting, which on a software renderer is nearly all of a frame's cost.
// The picture is judged by what the renderers read: every active object's transform and the
// drawing state of its components (materials, meshes, lines, particles, interface rects, colours,
// texts, fills), and the screen's size. While the game waits for a press (the start screen, a
// result screen once it has settled) only slow motion is left, such as the character's breathing:
// there frames are drawn no more often than keeps their cost within a share of one core, which on
// a software renderer is a few a second and on a graphics card every frame.
#include <cstdint>

#include "engine/World.h"

namespace app {

class StillScreen {
public:
    // True when the frame must be drawn: the picture changed since the last drawn frame, or
    // `refresh` seconds of real time have passed since (a window uncovered shows the game again).
    // `waiting`: the game shows a screen that waits for a press.
    bool ShouldDraw(engine::World& world, double now, bool waiting = false);

    // The picture's fingerprint; equal fingerprints draw the same frame.
    static std::uint64_t Fingerprint(engine::World& world);

    double refresh = 1.0;
    // What drawing the last frame cost in processor seconds (every thread of the process).
    void Drawn(double cpuSeconds) { drawCost_ = cpuSeconds; }

    double waitingBudget = 0.25;  // share of one core a waiting screen's frames may take
    double waitingSettle = 3;     // seconds a waiting screen draws in full first (count-ups, a fall)

private:
    std::uint64_t last_ = 0;
    double drawnAt_ = -1e9;
    double waitingSince_ = -1;
    double drawCost_ = 0;
};

}  // namespace app
