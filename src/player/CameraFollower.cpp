/*
 * CameraFollower eases its position toward the target in physics steps and limits the sideways
 * part once per frame; a stop event ends both. CameraControl answers its own event by clearing the
 * virtual camera's target. FollowPlayer waits for a linked transform, then takes its position at
 * once and its rotation gradually.
 */
#include "player/CameraFollower.h"

#include "core/GlobalEventHolder.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/Time.h"

using namespace engine;

void CameraFollower::Start() {
    _shouldFollow = true;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->StopCamFollow.Add(this, &CameraFollower::StopFollow);
        subscribed_ = true;
    }
}

// The holder may outlive the follower within a scene; it must not call a destroyed one.
void CameraFollower::OnDestroy() {
    // Without a holder at Start nothing was subscribed, so there is nothing to remove.
    if (!subscribed_) return;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->StopCamFollow.Remove(this, &CameraFollower::StopFollow);
    subscribed_ = false;
}

void CameraFollower::FixedUpdate() {
    if (!_shouldFollow) return;
    const float dt = Time::deltaTime();
    const Vector3 goal = target->position();
    Vector3 p = transform().position();
    // Covers a share of the gap per step: 0.02 s at rate 5 closes a tenth. The clamp keeps a long
    // step from overshooting.
    p.z += (goal.z - p.z) * math::Clamp01(dt * followSpeed);
    // A fixed rate of 10, so the same 0.02 s step closes a fifth of the gap along x and y.
    const float tight = math::Clamp01(dt * 10);
    p.x += (goal.x - p.x) * tight;
    p.y += (goal.y - p.y) * tight;
    transform().position(p);
}

void CameraFollower::Update() {
    if (!_shouldFollow) return;
    Vector3 p = transform().position();
    // The physics step follows the target's z without a limit, so a target at z = 4 could draw the
    // point out of the band; a z of 3.1 is put back to 2.5 here.
    const float z = math::Clamp(p.z, -kSidewaysBand, kSidewaysBand);
    if (z != p.z) transform().position({p.x, p.y, z});
}

void CameraControl::Start() {
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnDisableCamPlayerFollow.Add(this, &CameraControl::DisableTracking);
        subscribed_ = true;
    }
}

void CameraControl::OnDestroy() {
    if (!subscribed_) return;
    if (GlobalEventHolder* geh = GlobalEventHolder::geh())
        geh->OnDisableCamPlayerFollow.Remove(this, &CameraControl::DisableTracking);
    subscribed_ = false;
}

void CameraControl::DisableTracking() { cmv_playCam->Follow(nullptr); }

void FollowPlayer::SetMyLink(Transform* link) {
    player = link;
    // Raised even for a null link, which is why FixedUpdate tests `player` as well.
    readyTOGO = true;
}

Transform* FollowPlayer::GetMyTransform() { return &transform(); }

void FollowPlayer::FixedUpdate() {
    if (!readyTOGO || !player) return;
    Turnto = player->rotation();
    // The offset is added along world axes, so it does not swing round when the player turns.
    transform().position(player->position() + offset);
    transform().rotation(math::Slerp(transform().rotation(), Turnto, Time::fixedDeltaTime() * Turnspeed));
}
