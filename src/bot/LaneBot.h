#pragma once
// A test player for headless runs: it looks at the track ahead of the character and steers by
// dragging one finger, through the same finger events a player's finger gives. It seeks ladder
// parts of the stack's colour, keeps away from other colours, enemies, beams that would knock
// parts off and lose-one pads, and takes a gate when the parts behind it are worth more in the
// gate's colour.
//
// It reads the world (where the props are, the stack's size and colour) but acts only through
// the touch input. Same level, same seed, same drags. Once a level is read it allocates nothing
// per frame.
//
// With a reaction delay and aim noise it plays like a person: what it decides reaches the finger
// a moment later, and its aim is off by a random error drawn from its own seed (HumanSettings).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "bot/LaneBotSettings.h"

class LadderCrawler;
class LadderManager;
class LadderPartPickup;
class MoveForward;
class LadderStackWorker;
class LadderTypeGateHandler;
class LadderTypeWorker;
class VellManualTranslate;
class CrystalPickup;
class LoopMover;

namespace game {

class LaneBot {
public:
    using Settings = LaneBotSettings;

    static constexpr int kMaxDelayFrames = 256;

    static Settings HumanSettings() { return HumanLaneBotSettings(); }

    // Attaches a bot to `input` as its driver. A driver already set (a scripted start press)
    // keeps running first, every frame. The bot detaches when destroyed, giving the input back
    // the driver it found, unless someone has set another driver meanwhile.
    static std::unique_ptr<LaneBot> Attach(engine::World& world, engine::TouchInput& input);
    static std::unique_ptr<LaneBot> Attach(engine::World& world, engine::TouchInput& input, const Settings& settings);
    ~LaneBot();
    LaneBot(const LaneBot&) = delete;
    LaneBot& operator=(const LaneBot&) = delete;

    // Where the bot is steering to (world z), and whether its finger is down; for tests.
    float targetZ() const { return targetZ_; }
    bool fingerDown() const { return fingerDown_; }

private:
    LaneBot(engine::World& world, engine::TouchInput& input, const Settings& settings);

    struct Driver {
        LaneBot* bot;
        void operator()(engine::TouchInput& input) const;
    };

    enum class Kind { Part, Gate, Enemy, Obstacle, LoseOne, Crystal, FailWall };
    struct Feature {
        Kind kind;
        engine::Bounds box;                 // where it lies (parts move: read again each frame)
        engine::Vector3 offset{0};          // Part: the box's centre from the part's position
        engine::Ref<engine::GameObject> object;
        LadderPartPickup* part = nullptr;   // Part
        LadderTypeWorker* worker = nullptr; // Part
        LadderTypeGateHandler* gate = nullptr;
        CrystalPickup* crystal = nullptr;
        engine::Ref<LoopMover> mover;       // a hazard that sways: where it will be is worked out
    };

    static constexpr int kMaxSlices = 40;
    static constexpr int kMaxLanes = 33;
    static constexpr int kColours = 4;
    // What a path through one slice at one lane meets.
    struct Cell {
        std::array<float, kColours> parts{};    // parts of each colour whose middle it passes
        std::array<float, kColours> touches{};  // parts of each colour it may touch
        float allTouches = 0;
        float cost = 0;     // hazards, in parts lost
        float bonus = 0;    // crystals
        int gate = -1;      // the colour of a gate it passes, -1 when none
    };

    void Frame(engine::TouchInput& input);
    void ReadLevel();
    void CountLevelColour(float x);
    float Plan(const engine::Vector3& at, int stackSize, int colour, float blockedFor, float blockSeconds, float speed);
    bool Fill(const engine::Vector3& at, int stackSize, float speed);
    void Steer(engine::TouchInput& input, float z, float pending);
    float Delayed(float planned, float now);
    float Aimed(float intended);

    engine::World& world_;
    engine::TouchInput& input_;
    Settings settings_;
    std::function<void(engine::TouchInput&)> before_;

    int sceneLoad_ = -1;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<LadderStackWorker> stack_;
    engine::Ref<VellManualTranslate> steering_;
    engine::Ref<LadderManager> manager_;
    engine::Ref<MoveForward> drive_;
    engine::Ref<LadderCrawler> crawler_;
    std::vector<Feature> features_;  // by the x where they begin
    std::vector<uint32_t> parts_;    // the parts among them, as indices into features_
    float climbSearchReach_ = 0;     // how far ahead of the character a surface can be taken for a climb
    std::size_t passed_ = 0;         // features_ before this lie behind the character

    int slices_ = 0, lanes_ = 0;
    std::array<std::array<Cell, kMaxLanes>, kMaxSlices> cells_{};
    // The lanes of each slice that some prop reached; the rest hold empty cells.
    struct Span { int lo = kMaxLanes, hi = -1; };
    std::array<Span, kMaxSlices> filled_{};
    // What one prop puts into the grid: its kind, colour and cost, the slices and lanes it
    // reaches and where its middle lies. The grid is what this frame's marks give, in order;
    // last frame's are kept to tell whether it needs laying again. (No padding: compared whole.)
    struct Mark {
        float centerZ = 0, reach = 0, cost = 0;
        int8_t kind = 0, colour = 0, s0 = 0, s1 = 0, middle = 0, lo = 0, hi = 0, unused = 0;
    };
    static_assert(sizeof(Mark) == 20);
    std::vector<Mark> marks_, lastMarks_;
    // What the last plan started from besides the grid, and where it led.
    struct PlanFrom {
        int lane = -1, colour = 0, blockSlices = 0, blockedNow = 0, levelColour = -1;
        bool operator==(const PlanFrom&) const = default;
    };
    PlanFrom planFrom_;
    float planned_ = 0;
    // The planner's best score per lane and colour for the previous and the current slice, and
    // where each best came from (lane and colour one slice back).
    std::array<std::array<std::array<float, kColours>, kMaxLanes>, 2> score_{};
    std::array<std::array<std::array<int, kColours>, kMaxLanes>, 2> block_{};
    struct Step { int8_t lane = 0, colour = 0; };
    std::array<std::array<std::array<Step, kColours>, kMaxLanes>, kMaxSlices> from_{};

    int levelColour_ = -1;  // most of the free parts ahead have it; -1 when none are left
    long long frames_ = 0;
    static constexpr int kColourCountEvery = 30;
    float targetZ_ = 0;
    // The decisions of the last frames, in a ring, for the reaction delay.
    struct Decision { double time = 0; float z = 0; };
    std::array<Decision, kMaxDelayFrames> decisions_{};
    int decisionCount_ = 0, decisionNext_ = 0;
    uint64_t noise_ = 0;  // the aim's own random numbers, apart from the world's
    float intended_ = 0, aimError_ = 0;
    bool aiming_ = false;
    static constexpr int kFinger = 1;  // the start press uses finger 0
    bool fingerDown_ = false;
    engine::Vector2 finger_{0};
};

}  // namespace game
