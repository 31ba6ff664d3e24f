/*
 * Casts spheres down onto the track while the running state is driven and turns a newly met
 * surface into the start of a climb. SingleProbe looks at one spot ahead; when it finds nothing it
 * may set findNextClimbable, and later drives use WideSearch until that finds a new surface. Both
 * end in Accept, which raises the shared crawling flag, and Drive then does nothing until the flag
 * is cleared elsewhere. climbableCurrent, shared by both probes, keeps one surface from being
 * taken twice in a row.
 */
#include "player/ClimbingCheckerRaycast.h"

#include "core/BoolValue.h"
#include "core/GlobalEventHolder.h"
#include "core/Vector3Value.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "ladders/LadderManager.h"
#include "player/ClimbableSurface.h"

using namespace engine;

namespace {
constexpr float kProbeRadius = 0.3f;
// The wide search waits this long after an acceptance before the single probe may call it again.
constexpr float kWideSearchPause = 1;

// Asks the collider's own object first, then the object of the hit's transform, so a marker placed
// there counts too. Null means the hit is not climbable.
ClimbableSurface* SurfaceOf(const RaycastHit& hit) {
    if (!hit.collider) return nullptr;
    if (auto* s = hit.collider->gameObject().GetComponent<ClimbableSurface>()) return s;
    Transform* body = hit.transform();
    return body ? body->gameObject().GetComponent<ClimbableSurface>() : nullptr;
}
}  // namespace

void ClimbingCheckerRaycast::Awake() {
    nextImmediateTimeLimitter = 0;
    lm = gameObject().GetComponentInParent<LadderManager>();
}

void ClimbingCheckerRaycast::OnEnable() {
    if (!running) return;
    running->OnStateDrive.Add(this, &ClimbingCheckerRaycast::Drive);
    running->OnStateStarted.Add(this, &ClimbingCheckerRaycast::OnRunStarted);
}

void ClimbingCheckerRaycast::OnDisable() {
    if (running) running->OnStateDrive.Remove(this, &ClimbingCheckerRaycast::Drive);
    // The start handler stays: it only marks readiness. Taken away for good when destroyed.
}

void ClimbingCheckerRaycast::OnDestroy() {
    if (running) running->OnStateStarted.Remove(this, &ClimbingCheckerRaycast::OnRunStarted);
}

void ClimbingCheckerRaycast::Start() {
    // Once flying starts, probing ends: nothing in this class clears stop again.
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnFlyingStarted.Add(this, &ClimbingCheckerRaycast::StopMe);
}

void ClimbingCheckerRaycast::Drive() {
    if (stop || (crawling && crawling->MyValue())) return;
    if (findNextClimbable) WideSearch();
    else SingleProbe();
}

void ClimbingCheckerRaycast::SingleProbe() {
    const Vector3 probe = transform().position();
    const Vector3 origin = probe + Vector3{0, reconStartHeight, 0} + Vector3{1, 0, 0} * triggerDistance;
    RaycastHit hit;
    if (!Physics::SphereCast(origin, kProbeRadius, math::Down, hit, Reconrange, cSurfaceLayer)) {
        if (Time::time() >= nextImmediateTimeLimitter) findNextClimbable = true;
        return;
    }
    ClimbableSurface* surface = SurfaceOf(hit);
    tmpCHecker = surface;
    if (!surface || climbableCurrent == surface) return;
    // A surface seen once is remembered, so a low one is never taken by this probe later.
    climbableCurrent = surface;
    if (hit.point.y > probe.y) Accept(*surface, hit.point);
}

// With the default distances, probes 0 to 3 start 2, 0, 2 and 6 units ahead: probe 0 uses
// triggerDistance, the others raySpacer times 0, 1 and 3.
Vector3 ClimbingCheckerRaycast::WideProbeOrigin(int n) const {
    const Vector3 probe = transform().position();
    if (n == 0) return probe + Vector3{triggerDistance, reconStartHeight, 0};
    const float steps = static_cast<float>(n * (n - 1)) / 2.0f;
    return {probe.x + raySpacer * steps, probe.y + reconStartHeight, probe.z};
}

// Takes the first new surface in probe order, at whatever height; when there is none,
// findNextClimbable stays set.
void ClimbingCheckerRaycast::WideSearch() {
    RaycastHit hit;
    for (int n = 0; n < reconRayNumber; ++n) {
        if (!Physics::SphereCast(WideProbeOrigin(n), kProbeRadius, math::Down, hit, Reconrange, cSurfaceLayer))
            continue;
        ClimbableSurface* surface = SurfaceOf(hit);
        tmpCHecker = surface;
        if (!surface || climbableCurrent == surface) continue;
        climbableCurrent = surface;
        const Vector3 point = hit.point;
        distantClimbablePoint = point;
        findNextClimbable = false;
        nextImmediateTimeLimitter = Time::time() + kWideSearchPause;
        Accept(*surface, point);
        return;
    }
}

void ClimbingCheckerRaycast::Accept(ClimbableSurface& surface, const Vector3& hitPoint) {
    // The flag and the hit point are set before the event and the manager's call, so whatever
    // those run can already read them.
    if (crawling) crawling->MyValue(true);
    if (validHitPoint) validHitPoint->MyValue(hitPoint);
    if (surface.EndGame) {
        if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnEndClimbReached.Invoke();
    }
    if (LadderManager* manager = lm.lookup()) manager->AcceptValidClimbable(&surface);
}
