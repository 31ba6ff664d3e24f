#include "ladders/LoseOneOverTime.h"

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ladders/LadderStackWorker.h"

void LoseOneOverTime::OnEnable() { myColider = GetComponent<engine::Collider>(); }

void LoseOneOverTime::OnTriggerStay(engine::Collider& other) {
    const double now = engine::Time::time();
    if (stackWorker && now > removingTimer) {
        removingTimer = now + removingFrequency;
        // The zone's own object carries the tag "LoseOne": the stack loses its top part.
        stackWorker->AcceptStacker(myColider.lookup());
    } else {
        stackWorker = other.gameObject().GetComponentInParent<LadderStackWorker>();
    }
}
