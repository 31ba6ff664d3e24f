#pragma once
// One prepared text popup: writes "+N", plays its pop animation, and switches the animation off
// and clears the text once the pop has played.
#include <cstdint>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/UI.h"

class PopupValueDisplayHandler : public engine::Component {
public:
    engine::Ref<engine::Text> popupValueText;
    engine::Ref<engine::Animator> popupAnimator;

    void SetPopup(int32_t value);
    // Scheduled by name after the pop's length.
    void DisableAnimator();

protected:
    void RegisterInvokables() override;
};
