/*
 * Looks up the current world afresh on every call and keeps no state here, so readings follow
 * whichever world is current at that moment.
 */
#include "engine/Time.h"

#include "engine/World.h"

namespace engine {

double Time::time() { return World::Current().time(); }
float Time::deltaTime() { return World::Current().deltaTime(); }
float Time::fixedDeltaTime() { return World::Current().fixedDeltaTime(); }
float Time::timeScale() { return World::Current().timeScale(); }
void Time::timeScale(float v) { World::Current().timeScale(v); }
long long Time::frameCount() { return World::Current().frameCount(); }

}  // namespace engine
