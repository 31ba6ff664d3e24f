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
    float forwardSpeed = 8;               // units per second along the track
    float startLowSpeed = 2;              // every run phase starts here...
    float speedUpDuration = 1;            // ...and reaches forwardSpeed after this many seconds
    float speedDownValueWrongLadder = 2;  // units per second taken off by a hit part
    float smoothSpeedDownDuration = 1;    // seconds until a slowdown has worn off
    float speedDownChangeSpeed = 2;
    float rotateDumpening = 5;            // rate at which the character turns back straight
    float upSpeed = 4;                    // of the move-up mode
};

struct SteeringTuning {
    float laneWidth = 1.5f;         // between lane centres
    float screenPerLane = 0.3333f;  // the share of the screen width a drag crosses one lane with
    float damping = 12;             // sideways follow rate per second of the damped translator
    float halfWidth = 2.8f;         // the character stays within |z| <= halfWidth
};

struct SensingTuning {
    float groundClampCheckHeight = 1;  // the side probes look for ground down to 1.5 x this below the rig
    float sideSensorOffset = 0.5f;     // the side probes, left and right of the rig
    float fallDuration = 0.4f;         // a step down of a unit or more takes this long...
    float jumpDistance = 1;            // ...and lands this far beyond the edge
    // Walls whose top is above this height are climbed; lower ones are stepped onto. A box's top
    // reads about 0.011 low in the probe's sphere cast, so a step of 1.05 is the lowest climb.
    float climbProbeHeight = 1.0f;
    float triggerDistance = 2;         // the probe looks this far ahead
    float reconStartHeight = 10;       // from this high above the probe
    float reconRayNumber = 4;          // probes of the wide search after a gap...
    float raySpacer = 2;               // ...and their spacing
};

struct LadderTuning {
    float partSpacing = 0.3f;         // between stacked parts (the connection point)
    float stackAnchorHeight = 1.0f;   // the stack's first part, above the feet
    float stackAnchorBack = -0.35f;   // and behind the character (x)
    float stackAnimationDuration = 0.4f;  // a picked-up part's flight onto the stack
    float rotationDuration = 0.6f;    // the swing of the ladder onto a wall
    float crawlSpeed = 10;            // climbing speed along the ladder
    float shortClimbCriteria = 0.3f;  // how much a ladder may miss a wall's top by
    float failBackwardForce = 10;     // the push of a failed climb
    float typeChangeBlocker = 2;      // seconds during which a second gate is ignored
    float loseOneFrequency = 0.5f;    // seconds between parts a lose-one zone takes
    // The camera pulls back as the stack grows: its distance and the character's screen height
    // at this many parts.
    float cameraStackForMax = 30;
    float cameraDistanceAtMax = 20;
    float cameraScreenYAtMax = 0.62f;
    float cameraChangeSpeed = 2.5f;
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
