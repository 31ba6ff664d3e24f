#pragma once
// Animation controllers as content: the character's (a state for every trigger the game sends it)
// and the text popups' (one pop that plays once).
#include "engine/Animator.h"
#include "engine/Assets.h"

namespace game {

struct CharacterAnimation {
    // Lengths of the states the game waits on.
    static constexpr float kFallFlatLength = 1.2f;
    static constexpr float kHitWallLength = 1.0f;
    static constexpr float kLandingLength = 0.6f;
    static constexpr float kPopupLength = 0.8f;

    // The character's controller, asset "Character", built on the first call of the run. Put its
    // animator on the character's model (a child), not on the character's own object: winning
    // disables every component there, and the landing still has to play.
    static engine::AnimatorController& Controller(engine::AssetStore& assets);
    // The popups' controller, asset "Popup": the state "Pop", once. It poses the popup's child
    // "Label" (a rect with the text): the number swells, rises and fades.
    static engine::AnimatorController& PopupController(engine::AssetStore& assets);
};

}  // namespace game
