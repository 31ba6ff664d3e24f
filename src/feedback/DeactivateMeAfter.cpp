/*
 * Both timers start again in OnEnable; the constructor registers the name "Deactivate" that the
 * Invoke there refers to.
 */
#include "feedback/DeactivateMeAfter.h"

#include "engine/World.h"

DeactivateMeAfter::DeactivateMeAfter() { RegisterInvokable("Deactivate", [this] { Deactivate(); }); }

void DeactivateMeAfter::OnEnable() { Invoke("Deactivate", timer); }

void DeactivateMeAfter::Deactivate() { gameObject().SetActive(false); }

void DestroyAfter::OnEnable() { world().Destroy(gameObject(), timer); }
