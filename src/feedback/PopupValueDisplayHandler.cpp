/*
 * Writes the number, enables the animator and schedules DisableAnimator under its registered name,
 * after the length of the state current on layer 0.
 */
#include "feedback/PopupValueDisplayHandler.h"

#include <charconv>

void PopupValueDisplayHandler::RegisterInvokables() {
    RegisterInvokable("DisableAnimator", [this] { DisableAnimator(); });
}

void PopupValueDisplayHandler::SetPopup(int32_t value) {
    // Written into a local buffer: a popup per stacked part must not allocate.
    char buffer[16] = {'+'};
    // The longest int32_t takes 11 characters, 12 with the plus sign, so the 16 bytes always
    // suffice and ec needs no check.
    auto [end, ec] = std::to_chars(buffer + 1, buffer + sizeof(buffer), value);
    popupValueText->text(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    engine::Animator& animator = *popupAnimator;
    animator.enabled(true);
    Invoke("DisableAnimator", animator.GetCurrentAnimatorStateInfo(0).length());
}

void PopupValueDisplayHandler::DisableAnimator() {
    if (engine::Animator* a = popupAnimator.lookup()) a->enabled(false);
    if (engine::Text* t = popupValueText.lookup()) t->text("");
}
