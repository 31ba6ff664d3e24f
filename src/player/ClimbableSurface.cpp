/*
 * Delegates the surface's identity to its GameObject, storing no number here.
 */
#include "player/ClimbableSurface.h"

#include "engine/GameObject.h"

int ClimbableSurface::GetMyId() const { return gameObject().GetInstanceID(); }
