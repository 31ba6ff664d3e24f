#pragma once
// Haptics in the browser: the vibration motor through navigator.vibrate, where the browser has
// one (phones' Chrome and Firefox; Safari and desktops have none, and play silently).
#include <memory>

#include "engine/Haptics.h"

namespace web {

class WebHaptics : public engine::HapticsBackend {
public:
    // Null when the browser cannot vibrate.
    static std::unique_ptr<WebHaptics> Open();
    std::string_view name() const override { return "navigator.vibrate"; }
    void Play(engine::HapticTypes preset) override;
};

}  // namespace web
