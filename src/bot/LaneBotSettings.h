#pragma once
// How the lanes bot plays: how far it looks and how finely, how wide it takes the character and
// what it carries, and the hand it plays with. A header of its own so the commands that take
// these settings from the command line need none of the bot itself.
#include <cstdint>

namespace game {

struct LaneBotSettings {
    float lookAhead = 20;       // metres of track the bot plans over
    float sliceLength = 1;      // ... in slices this long
    float laneStep = 0.25f;     // sideways spacing of the paths it weighs (the lanes lie on it)
    float reach = 2.5f;         // the paths stay within |z| <= reach
    float sideSpeed = 0.75f;    // sideways metres it plans to move per metre forward
    float bodyHalfWidth = 0.4f; // half the character's width as the pickups feel it
    float bodyHalfLength = 0.4f;
    float sensorHalfWidth = 0.3f; // the gate and enemy sensor
    float partHalfWidth = 0.5f;   // a carried part, as beams feel it
    float stackTrail = 0.8f;    // how far behind the character its carried parts reach
    float lead = 0;             // it aims at the planned path this many metres ahead
    // A hand: the finger acts on what the bot decided this many seconds ago (at most
    // LaneBot::kMaxDelayFrames frames), and each new aim misses by a normal error of this many
    // metres (standard deviation), drawn from noiseSeed.
    float reactionDelay = 0;
    float aimNoise = 0;
    uint32_t noiseSeed = 1;
    // A drag of this share of the screen's width moves the character one lane.
    float dragPerLane = 1.0f / 3.0f;
    float laneWidth = 1.5f;
};

// A person's reaction: a quarter of a second late, aiming 2 m ahead along its plan (about what
// the run covers meanwhile) to make up for it, and 0.3 m off.
LaneBotSettings HumanLaneBotSettings();

}  // namespace game
