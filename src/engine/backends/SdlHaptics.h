#pragma once
// Haptics as a gamepad's rumble through SDL, when a controller is present; with none the presets
// are simply not felt. Controllers plugged in later are picked up at the next impact.
#include <cstdint>
#include <memory>

#include "engine/Haptics.h"

namespace engine::backends {

class SdlHaptics : public HapticsBackend {
public:
    // Starts SDL's game-controller layer; null (with the reason logged) when SDL cannot.
    static std::unique_ptr<SdlHaptics> Open();
    ~SdlHaptics() override;

    std::string_view name() const override { return "sdl-rumble"; }
    void Play(HapticTypes preset) override;
    // True when a controller is open (looks for one when none is).
    bool controllerPresent();

private:
    SdlHaptics() = default;
    void* controller_ = nullptr;  // SDL_GameController
    std::uint32_t lastScan_ = 0;
    bool scanned_ = false;
};

}  // namespace engine::backends
