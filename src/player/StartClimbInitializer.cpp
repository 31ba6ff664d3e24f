/*
 * Gathers the climbable surfaces around it at start, passes on contacts tagged ClimbStart, and
 * destroys the gathered surfaces when movement resumes. That last part is subscribed by
 * GetClimbableSurface, so until it has been asked the resume event does nothing here.
 */
#include "player/StartClimbInitializer.h"

#include "core/GlobalEventHolder.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "player/ClimbableSurface.h"

using namespace engine;

void StartClimbInitializer::Start() {
    mySurfaces.clear();
    Transform* parent = transform().parent();
    if (!parent) return;
    // The search covers the parent's children, so surfaces under siblings are taken in too.
    for (Transform* child : parent->children())
        for (ClimbableSurface* s : child->gameObject().GetComponentsInChildren<ClimbableSurface>())
            mySurfaces.emplace_back(s);
}

void StartClimbInitializer::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag("ClimbStart")) OnStartClimbInitialized.Invoke(&other);
}

ClimbableSurface* StartClimbInitializer::GetClimbableSurface() {
    // Asked once per climb by the wiring; one removal is enough however often it asks.
    if (!subscribed_) {
        // Without an event holder the flag stays false, and the next call tries again.
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
            geh->OnMovementResumed.Add(this, &StartClimbInitializer::RemoveSurfaces);
            subscribed_ = true;
        }
    }
    return myClimbableSurface.lookup();
}

void StartClimbInitializer::RemoveSurfaces() {
    for (const Ref<ClimbableSurface>& s : mySurfaces)
        if (ClimbableSurface* surface = s.lookup()) world().Destroy(*surface);
    // Called by hand to drop the subscription, since the object is only deactivated below; the
    // cleared flag makes a later OnDestroy do nothing.
    OnDestroy();
    gameObject().SetActive(false);
}

void StartClimbInitializer::OnDestroy() {
    if (!subscribed_) return;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh())
        geh->OnMovementResumed.Remove(this, &StartClimbInitializer::RemoveSurfaces);
    subscribed_ = false;
}
