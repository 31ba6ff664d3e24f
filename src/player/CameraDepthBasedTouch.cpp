/*
 * Finger moves and touch-downs from the linked input manager both end in TouchAt, which casts one
 * ray from the main camera. The ray first gives the world point, then looks for a tappable object.
 * SetMeUp makes the subscriptions and OnDestroy removes them.
 */
#include "player/CameraDepthBasedTouch.h"

#include <cmath>

#include "core/Vector3Value.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Rendering.h"
#include "engine/Transform.h"
#include "player/InputControlManager.h"

using namespace engine;

void CameraDepthBasedTouch::Start() { cam_main = Camera::main(); }

void CameraDepthBasedTouch::SetMeUp(InputControlManager* myReference) {
    // Dropping the former source first keeps a single subscription per event, even when the same
    // manager is linked twice.
    OnDestroy();
    icm = myReference;
    if (!myReference) return;
    myReference->OnFingerMove.Add(this, &CameraDepthBasedTouch::OnFingerMove);
    myReference->OnFingerDown.Add(this, &CameraDepthBasedTouch::OnFingerTouch);
}

void CameraDepthBasedTouch::OnDestroy() {
    if (InputControlManager* m = icm.lookup()) {
        m->OnFingerMove.Remove(this, &CameraDepthBasedTouch::OnFingerMove);
        m->OnFingerDown.Remove(this, &CameraDepthBasedTouch::OnFingerTouch);
    }
}

void CameraDepthBasedTouch::OnFingerMove(Vector2 position) { TouchAt(position); }

void CameraDepthBasedTouch::OnFingerTouch(bool touched, Vector2 position) {
    if (touched) TouchAt(position);
}

void CameraDepthBasedTouch::TouchAt(Vector2 position) {
    const Camera* cam = cam_main.lookup();
    if (!cam) return;
    const Ray ray = cam->ScreenPointToRay(position);
    // The distance is the camera's |z|: at z = -10 the point lies 10 ray directions from the
    // origin. It is set even when the ray hits nothing.
    if (touchPosition)
        touchPosition->MyValue(ray.origin + ray.direction * std::abs(cam->transform().position().z));
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, 1000, objectDetectionLayer) || !hit.collider) return;
    GameObject& object = hit.collider->gameObject();
    hitObject = object.name;
    auto* tappable = object.GetComponent<ITappable>();
    if (!tappable) return;
    // The first tappable object hit fixes the ID; from then on objects with another ID are hit but
    // not tapped.
    if (!selected) {
        selected = true;
        selectedID = tappable->MyID();
    }
    if (tappable->MyID() == selectedID) tappable->Tap();
}
