/*
 * Turns haptic presets into gamepad rumble through SDL. Open starts SDL's controller subsystem
 * before the object exists, and the destructor shuts it down. Play maps the preset to motor
 * strengths and a duration, then has controllerPresent supply an open controller, whose handle is
 * kept between calls.
 */
#include "engine/backends/SdlHaptics.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/Log.h"

namespace engine::backends {

namespace {

// Motor strengths run from 0 to 0xffff, the range SDL's rumble call takes.
struct Rumble {
    std::uint16_t low;   // the heavy motor
    std::uint16_t high;  // the light motor
    std::uint32_t ms;
};

// How each preset feels on a gamepad: impacts are short, heavier ones use the big motor more.
Rumble RumbleFor(HapticTypes preset) {
    switch (preset) {
        case HapticTypes::Selection: return {0x0000, 0x3000, 20};
        case HapticTypes::Success: return {0x4000, 0x8000, 120};
        case HapticTypes::Warning: return {0x6000, 0x6000, 150};
        case HapticTypes::Failure: return {0xa000, 0x8000, 220};
        case HapticTypes::LightImpact: return {0x1000, 0x5000, 30};
        case HapticTypes::MediumImpact: return {0x5000, 0x9000, 45};
        case HapticTypes::HeavyImpact: return {0xc000, 0xc000, 70};
        case HapticTypes::RigidImpact: return {0x3000, 0xffff, 25};
        case HapticTypes::SoftImpact: return {0x6000, 0x2000, 60};
        case HapticTypes::None: return {0, 0, 0};
    }
    // Reached only by a value outside the listed presets.
    return {0x3000, 0x6000, 40};
}

// Looking for a newly plugged controller at most this often (milliseconds).
constexpr std::uint32_t kScanInterval = 1000;

}  // namespace

std::unique_ptr<SdlHaptics> SdlHaptics::Open() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogWarning(fmt::format("haptics: SDL's game controllers are unavailable ({}); no rumble", SDL_GetError()));
        return nullptr;
    }
    return std::unique_ptr<SdlHaptics>(new SdlHaptics());
}

SdlHaptics::~SdlHaptics() {
    // The controller must be closed while its subsystem is still running.
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Keeps an attached controller, closes a detached one, then opens the first that SDL can.
bool SdlHaptics::controllerPresent() {
    auto* c = static_cast<SDL_GameController*>(controller_);
    if (c && SDL_GameControllerGetAttached(c)) return true;
    if (c) {
        SDL_GameControllerClose(c);
        controller_ = nullptr;
    }
    std::uint32_t now = SDL_GetTicks();
    // The flag lets the first call scan even when fewer than 1000 ms have passed since SDL
    // started. The unsigned difference stays right when the tick counter wraps.
    if (scanned_ && now - lastScan_ < kScanInterval) return false;
    scanned_ = true;
    lastScan_ = now;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* opened = SDL_GameControllerOpen(i)) {
            controller_ = opened;
            return true;
        }
    }
    return false;
}

void SdlHaptics::Play(HapticTypes preset) {
    Rumble r = RumbleFor(preset);
    // The None preset has zero duration, so it returns without looking for a controller.
    if (r.ms == 0 || !controllerPresent()) return;
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), r.low, r.high, r.ms);
}

}  // namespace engine::backends
