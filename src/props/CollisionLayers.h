#pragma once
// The game's collision layers and which of them meet, in one table. Props, the character and its
// parts take their layer from here; ApplyCollisionMatrix sets the world's matrix from the table.
// A dropped part meets the ground, walls and other dropped parts only: it can never be picked up
// again nor start the end game.
#include <array>
#include <initializer_list>
#include <string_view>

namespace game {

struct CollisionLayers {
    static constexpr int Character = 8;        // the character's body
    static constexpr int CharacterSensor = 9;  // gate and enemy sensor, climb probe
    static constexpr int Pickup = 10;          // ladder parts and crystals lying on the track
    static constexpr int CarriedPart = 11;     // parts on the character's stack
    static constexpr int DroppedPart = 12;     // parts knocked off or left behind by a climb
    static constexpr int GateZone = 13;        // gates, enemies, obstacles, lose-one zones, climb starts
    static constexpr int Climbable = 14;       // walls and the faces that can be climbed
    static constexpr int EndGameTrigger = 15;  // end slope strip, landing volumes, chest, catch-all
    static constexpr int Ground = 16;          // track, wall tops, stairs, slabs: walked on
    static constexpr int SeeThroughFace = 17;  // the end slope's face: climbed like a wall, but
                                               // dropped parts and the camera pass through it

    struct Layer {
        int layer;
        std::string_view name;
    };
    static constexpr std::array<Layer, 10> kAll{{{Character, "Character"},
                                                 {CharacterSensor, "CharacterSensor"},
                                                 {Pickup, "Pickup"},
                                                 {CarriedPart, "CarriedPart"},
                                                 {DroppedPart, "DroppedPart"},
                                                 {GateZone, "GateZone"},
                                                 {Climbable, "Climbable"},
                                                 {EndGameTrigger, "EndGameTrigger"},
                                                 {Ground, "Ground"},
                                                 {SeeThroughFace, "SeeThroughFace"}}};

    // The pairs that meet (collide or fire triggers); every other pair of these layers is
    // ignored. Layers outside the table (0-7, 18-31) keep meeting everything.
    struct Pair {
        int a, b;
    };
    static constexpr std::array<Pair, 32> kMeet{{
        // The character: walks on the ground, runs into walls, takes pickups, passes gates and
        // zones, and alone starts the end game.
        {Character, Ground}, {Character, Climbable}, {Character, Pickup}, {Character, GateZone},
        {Character, EndGameTrigger},
        // Its sensors feel gates, enemies, climb starts and walls.
        {CharacterSensor, GateZone}, {CharacterSensor, Climbable},
        // Carried parts feel obstacles and zones, and meet pickups the stack is offered.
        {CarriedPart, GateZone}, {CarriedPart, Pickup},
        // Dropped parts only fall and tumble.
        {DroppedPart, Ground}, {DroppedPart, Climbable}, {DroppedPart, DroppedPart},
        // The props among themselves, as they were built to lie and stand.
        {Pickup, Pickup}, {Pickup, Ground}, {Pickup, Climbable}, {Pickup, GateZone},
        {GateZone, GateZone}, {GateZone, Ground}, {GateZone, Climbable},
        {Climbable, Climbable}, {Climbable, Ground}, {Ground, Ground},
        {EndGameTrigger, Ground}, {EndGameTrigger, Climbable}, {EndGameTrigger, EndGameTrigger},
        // The end face meets what a wall meets, but dropped parts.
        {SeeThroughFace, Character}, {SeeThroughFace, CharacterSensor}, {SeeThroughFace, Pickup},
        {SeeThroughFace, GateZone}, {SeeThroughFace, Climbable}, {SeeThroughFace, Ground},
        {SeeThroughFace, EndGameTrigger},
    }};

    static constexpr bool Meet(int a, int b) {
        for (const Pair& p : kMeet)
            if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) return true;
        return false;
    }
    static constexpr int Mask(std::initializer_list<int> layers) {
        int m = 0;
        for (int l : layers) m |= 1 << l;
        return m;
    }
};

// Names the layers (once per run; names are the game's, not a world's).
void NameCollisionLayers();
// Sets the current world's collision matrix from the table.
void ApplyCollisionMatrix();

}  // namespace game
