/*
 * Every ClimbingUp event from the crawler above this object pauses the rotator and restarts a
 * timer that releases it. Awake registers the timer's callback by name, Start finds both partners
 * and subscribes.
 */
#include "player/StopRotationWhileClimbing.h"

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "ladders/LadderCrawler.h"
#include "player/VellManualRotate.h"

void StopRotationWhileClimbing::Awake() {
    RegisterInvokable("ResumeRotation", [this] { ResumeRotation(); });
}

void StopRotationWhileClimbing::Start() {
    rotate = GetComponent<VellManualRotate>();
    crawler = gameObject().GetComponentInParent<LadderCrawler>();
    if (crawler) crawler->ClimbingUp.Add(this, &StopRotationWhileClimbing::StopRotation);
}

void StopRotationWhileClimbing::OnDestroy() {
    if (LadderCrawler* c = crawler.lookup()) c->ClimbingUp.Remove(this, &StopRotationWhileClimbing::StopRotation);
}

void StopRotationWhileClimbing::StopRotation() {
    // Dropping the pending call makes the pause run from the latest step: steps at 0 and 0.2 s
    // resume at 0.5 s.
    CancelInvoke("ResumeRotation");
    rotate->remainingDelta = engine::math::Identity();
    rotate->stopROtation = true;
    Invoke("ResumeRotation", 0.3f);
}

void StopRotationWhileClimbing::ResumeRotation() {
    if (VellManualRotate* r = rotate.lookup()) {
        // The rotator still collects drags while paused; clearing them keeps the model from
        // swinging round on release.
        r->remainingDelta = engine::math::Identity();
        r->stopROtation = false;
    }
}
