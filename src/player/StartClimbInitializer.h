#pragma once
// Near a climb start: reports the character reaching it, and once walking resumes after the
// climb takes the climbable markers of its group away.
#include <vector>

#include "engine/Callback.h"
#include "engine/Collider.h"
#include "engine/Component.h"
#include "engine/Object.h"

class ClimbableSurface;

class StartClimbInitializer : public engine::Component {
public:
    engine::ResponseList<engine::Collider*> OnStartClimbInitialized;
    engine::Ref<ClimbableSurface> myClimbableSurface;
    std::vector<engine::Ref<ClimbableSurface>> mySurfaces;

    // For response lists: the surface, with its removal subscribed to walking resuming.
    ClimbableSurface* GetClimbableSurface();
    void RemoveSurfaces();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};
