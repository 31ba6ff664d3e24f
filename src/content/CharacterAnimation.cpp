#include "content/CharacterAnimation.h"

namespace game {

engine::AnimatorController& CharacterAnimation::Controller(engine::AssetStore& assets) {
    auto& c = assets.Get<engine::AnimatorController>("Character");
    if (!c.states.empty()) return c;

    c.AddState("Iddle", 2.0f, true);
    c.AddState("Run", 0.7f, true);
    c.AddState("Run Over", 0.7f, true);
    c.AddState("Climb", 0.8f, true);
    c.AddState("Fall Flat", kFallFlatLength, false);
    c.AddState("Hit Wall", kHitWallLength, false);
    c.AddState("Fly", 1.0f, true);
    c.AddState("Landing", kLandingLength, false);
    c.AddState("Hokey Pokey", 1.6f, true);
    c.defaultState = c.FindState("Iddle");

    // Moments that cut in whatever is playing. The drive asks for its running animation on every
    // physics step, so running and flying are only taken from the states they follow; otherwise
    // they would cut the fall and the landing short.
    c.AddAnyStateTransition("Fall Flat", "FallFlat");
    c.AddAnyStateTransition("Hit Wall", "HitWall");
    c.AddAnyStateTransition("Climb", "Climb");
    // Nobody clears these two: taking them also from themselves uses them up, so a stale one
    // cannot fire later in the run.
    c.AddAnyStateTransition("Landing", "Landing", true);
    c.AddAnyStateTransition("Iddle", "Iddle", true);
    c.AddAnyStateTransition("Hokey Pokey", "HokeyPokey");

    for (const char* from : {"Iddle", "Run Over", "Climb", "Fly"}) c.AddTransition(from, "Run", "Run");
    for (const char* from : {"Iddle", "Run", "Climb"}) c.AddTransition(from, "Run Over", "RunOver");
    for (const char* from : {"Iddle", "Run", "Run Over", "Climb"}) c.AddTransition(from, "Fly", "Fly");
    // Up again only once the fall has played to its end.
    c.AddTransition("Fall Flat", "Run", "Run", 1.0f);
    c.AddTransition("Fall Flat", "Run Over", "RunOver", 1.0f);
    c.AddTransition("Landing", "Iddle", "", 1.0f);
    return c;
}

engine::AnimatorController& CharacterAnimation::PopupController(engine::AssetStore& assets) {
    auto& c = assets.Get<engine::AnimatorController>("Popup");
    if (!c.states.empty()) return c;
    c.AddState("Pop", kPopupLength, false);
    using P = engine::AnimatedProperty;
    c.AddTrack("Pop", "Label", P::FontSize, {{0, 24, 0, 0}, {0.15f, 44, 0, 0}, {0.3f, 38, 0, 0}, {1, 38, 0, 0}});
    c.AddTrack("Pop", "Label", P::AnchoredPositionY, {{0, 0, 0, 160}, {1, 90, 40, 40}});
    c.AddTrack("Pop", "Label", P::GraphicAlpha, {{0, 1, 0, 0}, {0.6f, 1, 0, 0}, {1, 0, -2.5f, 0}});
    return c;
}

}  // namespace game
