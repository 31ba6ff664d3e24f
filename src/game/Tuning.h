#pragma once
// The settings the game scene gives its components (speeds, damping, probe heights, part
// spacing, camera and flight), read from `content/tuning.json`. Each section is a plain struct
// whose defaults are the game's starting values; the file sets what it names, and a field it
// leaves out keeps its default.
//
// Adding a setting: a member with its default in the section's struct, and one line in that
// section's reader in Tuning.cpp (name, member, allowed range). A new section: a struct here, a
// member of Tuning, and a reader called from LoadTuning.
#include <filesystem>

namespace game {

struct RunTuning {
    float forwardSpeed = 8;  // units per second along the track
    float startSpeed = 3;    // the run phase starts here...
    float rampTime = 0.6f;   // ...and reaches forwardSpeed after this many seconds
};

struct SteeringTuning {
    float dragSpeed = 18.7f;  // sideways units per second of a full drag: the track in about 0.3 s
    float damping = 12;       // sideways follow rate per second of the damped translator
    float halfWidth = 2.8f;   // the character stays within |z| <= halfWidth
};

struct SensingTuning {
    float groundProbeHeight = 1.0f;   // ground rays start this far above the feet
    float groundProbeLength = 3.0f;   // and reach this far down
    float climbProbeHeight = 0.9f;    // the climb probe looks ahead from this height
    float climbProbeDistance = 1.5f;  // and this far ahead
};

struct LadderTuning {
    float partWidth = 1.0f;           // a ladder part across
    float partSpacing = 0.3f;         // between stacked parts (the connection point)
    float stackAnchorHeight = 1.0f;   // the stack's first part, above the feet
    float stackAnchorBack = -0.35f;   // and behind the character (x)
};

struct CameraTuning {
    float followSpeed = 5;      // the follow point's sideways follow rate per second
    float distance = 10;        // the play camera's distance behind its follow point
    float pitch = 20;           // degrees down the track
    float screenX = 0.5f;       // where the follow point sits on the screen
    float screenY = 0.72f;
    float fieldOfView = 55;     // degrees, vertical
};

// The end game. The multipliers and the row's length are not here: they come from the end
// piece's multiplier row in the content, the one source of those numbers.
struct FlightTuning {
    float maxGoalHeight = 20;      // end-slope height that reaches the far end of the multiplier row
    float startSpeed = 8;          // forward speed when the flight begins...
    float endSpeed = 14;           // ...and after the speed-up
    float speedUpDuration = 1;     // seconds of the speed-up
    float slopeLengthLowest = 0.75f;  // the ramp's length at the lowest band, of its length at the highest
    float diamondsLowest = 5;      // diamonds on the path at multiplier 1...
    float diamondsHighest = 25;    // ...and at the highest multiplier
    float diamondSpread = 1.5f;    // noise frequency of the path's sideways wander
};

struct Tuning {
    RunTuning run;
    SteeringTuning steering;
    SensingTuning sensing;
    LadderTuning ladder;
    CameraTuning camera;
    FlightTuning flight;
};

// Reads `path` (a JSON object of sections). Throws ContentError naming the file and the JSON
// pointer of the first bad field: an unknown section or field, a value of the wrong kind or out
// of range.
Tuning LoadTuning(const std::filesystem::path& path);

}  // namespace game
