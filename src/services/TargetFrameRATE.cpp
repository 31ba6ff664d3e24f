/*
 * Sets the world's target frame rate once, when the component starts.
 */
#include "services/TargetFrameRATE.h"

#include "engine/World.h"

void TargetFrameRATE::Start() { world().targetFrameRate = 60; }
