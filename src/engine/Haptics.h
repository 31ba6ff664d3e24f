#pragma once
// Haptic feedback: preset impacts of the haptics library, asked for by number, played by the
// world's backend (a gamepad's rumble, a recorder in tests, nothing when none is installed).
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

// The library's preset list; the game plays medium (5) and heavy (6) impacts.
enum class HapticTypes : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual std::string_view name() const = 0;
    virtual void Play(HapticTypes preset) = 0;
};

// Keeps every preset played, with the game time, for tests.
class HapticsRecorder : public HapticsBackend {
public:
    struct Played {
        HapticTypes preset;
        double time;
    };
    std::vector<Played> played;

    HapticsRecorder() { played.reserve(256); }
    std::string_view name() const override { return "recorder"; }
    void Play(HapticTypes preset) override;
};

// The current world's haptics.
struct Haptics {
    // Plays a preset on the backend; nothing when none is installed.
    static void Play(HapticTypes preset);
    static HapticsBackend* backend();
    static void SetBackend(std::unique_ptr<HapticsBackend> backend);
    template <class T, class... Args>
    static T& Install(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        SetBackend(std::move(owned));
        return ref;
    }
};

}  // namespace engine
