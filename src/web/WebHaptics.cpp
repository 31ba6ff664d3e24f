#include "web/WebHaptics.h"

#include <emscripten/emscripten.h>

namespace web {

namespace {
// The browser ignores a vibration before the first tap, and so does this.
EM_JS(int, CanVibrate, (), { return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0; });
EM_JS(void, Vibrate, (int ms), {
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    try { navigator.vibrate(ms); } catch (e) {}
});

// A motor only knows how long: the presets as pulse lengths, light to heavy.
int Milliseconds(engine::HapticTypes preset) {
    using engine::HapticTypes;
    switch (preset) {
    case HapticTypes::Selection: return 8;
    case HapticTypes::LightImpact:
    case HapticTypes::SoftImpact: return 12;
    case HapticTypes::MediumImpact:
    case HapticTypes::Success: return 20;
    case HapticTypes::HeavyImpact:
    case HapticTypes::RigidImpact:
    case HapticTypes::Warning: return 35;
    case HapticTypes::Failure: return 50;
    case HapticTypes::None: return 0;
    }
    return 0;
}
}  // namespace

std::unique_ptr<WebHaptics> WebHaptics::Open() { return CanVibrate() ? std::make_unique<WebHaptics>() : nullptr; }

void WebHaptics::Play(engine::HapticTypes preset) {
    if (const int ms = Milliseconds(preset); ms > 0) Vibrate(ms);
}

}  // namespace web
