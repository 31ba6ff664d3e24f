#include "feedback/ActivateDeactivateMe.h"

#include "engine/GameObject.h"

void ActivateDeactivateMe::Start() {
    if (!visited) SetChildren(false);
}

void ActivateDeactivateMe::ActivateMe() {
    visited = true;
    SetChildren(true);
}

void ActivateDeactivateMe::DeactivateMe() { SetChildren(false); }

void ActivateDeactivateMe::SetChildren(bool active) {
    // A copy: a child's hooks may re-parent children while they are switched.
    const std::vector<engine::Transform*> children(transform().children().begin(), transform().children().end());
    for (engine::Transform* child : children) child->gameObject().SetActive(active);
}
