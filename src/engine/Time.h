#pragma once
// Static access to the current world's time, as the game reads it. Apart from World.h so that the
// many components that only read the clock do not compile the whole world's declaration.
namespace engine {

struct Time {
    // Seconds of game time since the world was made, in double precision: a float's step reaches
    // a frame after a day or so of play, and a duration taken between two float readings then
    // depends on when it was taken.
    static double time();
    static float deltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void timeScale(float v);
    static long long frameCount();
};

}  // namespace engine
