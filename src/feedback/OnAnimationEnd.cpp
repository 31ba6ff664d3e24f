/*
 * Raises the start and end events; the end event runs before removal is requested, so its handlers
 * come first.
 */
#include "feedback/OnAnimationEnd.h"

#include "engine/World.h"

void DeactivateAfterANimationEnd::OnClipStarted() {
    if (!OnAnimationStarted.empty()) OnAnimationStarted.Invoke();
}

void DeactivateAfterANimationEnd::OnClipEnd() {
    if (!OnAnimationEnded.empty()) OnAnimationEnded.Invoke();
    if (destroyObjectONEnd) world().Destroy(gameObject(), 0.01f);
    else gameObject().SetActive(false);
}
