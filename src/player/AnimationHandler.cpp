#include "player/AnimationHandler.h"

#include "core/GlobalEventHolder.h"
#include "engine/GameObject.h"
#include "feedback/Sounder.h"
#include "services/ServiceTicker.h"

namespace {
// The movement triggers; "Iddle" and "Landing" are set but never cleared here.
constexpr std::string_view kCleared[] = {"Run", "Climb", "FallFlat", "HitWall", "RunOver", "Fly"};
}  // namespace

void AnimationHandler::Start() {
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnEnemyHit.Add(this, &AnimationHandler::SetFallFlat);
        geh->OnRequestIddlePose.Add(this, &AnimationHandler::RequestIddle);
    }
    sounder = GetComponent<Sounder>();
}

// The holder's events and the ticker live with the scene, but this component may go first.
void AnimationHandler::OnDestroy() {
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) {
        geh->OnEnemyHit.Remove(this, &AnimationHandler::SetFallFlat);
        geh->OnRequestIddlePose.Remove(this, &AnimationHandler::RequestIddle);
    }
    if (ServiceTicker* st = ServiceTicker::st()) {
        auto checker = ServiceTicker::OnServiceTickDelegate::Of(this, &AnimationHandler::AnimationStoppedWorkerChecker);
        for (std::size_t n = st->OnServiceTick.size(); n > 0 && st->OnServiceTick.Contains(checker); --n)
            st->OnServiceTick.Remove(checker);
    }
}

void AnimationHandler::AnimatorTransition(std::string_view transition, std::string_view) {
    engine::Animator& a = *animator;
    for (std::string_view t : kCleared) a.ResetTrigger(t);
    a.SetTrigger(transition);
}

void AnimationHandler::SetFallFlat() {
    AnimatorTransition("FallFlat", "enemy hit");
    // A plain addition: a second hit during the fall runs the checker twice a frame until the
    // fall's end removes both.
    if (ServiceTicker* st = ServiceTicker::st())
        st->OnServiceTick.Add(this, &AnimationHandler::AnimationStoppedWorkerChecker);
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnEnemyHitSlowDownRequested.Invoke();
    if (Sounder* s = sounder.lookup()) s->PlaySoundHandler("EnemyHit");
}

void AnimationHandler::RequestIddle() { AnimatorTransition("Iddle", "idle pose requested"); }

void AnimationHandler::AnimationStoppedWorkerChecker() {
    // Keeps postponing the drive's return to normal speed while the character is down.
    if (GlobalEventHolder* geh = GlobalEventHolder::geh()) geh->OnEnemyHitSlowDownRequested.Invoke();
    engine::Animator& a = *animator;
    engine::AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    // With two physics steps in a frame, the drive's running request of the second step clears
    // the fall before the controller has seen it, and the character would never get up: the
    // checker would slow it down for good. Asked again here, after the frame's physics, the fall
    // reaches the controller in this very frame.
    if (!info.IsName("Fall Flat") && !a.GetTrigger("FallFlat")) {
        AnimatorTransition("FallFlat", "fall lost to a later request");
        return;
    }
    if (info.IsName("Fall Flat") && info.normalizedTime >= 1) {
        AnimatorTransition("Run", "knock-down over");
        if (ServiceTicker* st = ServiceTicker::st())
            st->OnServiceTick.Remove(this, &AnimationHandler::AnimationStoppedWorkerChecker);
    }
}
