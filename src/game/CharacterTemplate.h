#pragma once
// The character's template: the one scene object the player steers, with its child objects,
// put together from the components of the player, ladder and end-game subsystems.
//
// How a subsystem adds to it: in BuildCharacter (CharacterTemplate.cpp), add your components to
// the object that carries them (the character's own object, or the child named below), in the
// marked section for your subsystem; set their settings from the tuning (game/Tuning.h, add a
// field there) and give them their layer from game/CollisionLayers.h. A new child object gets its
// name here in CharacterChildren. Collaborators a component finds on its own object or as the
// first of its type need no wiring; those that the Overview of each component names as settings
// (the manager's crawler, the stack's anchor...) are set in the same section. If something in
// the scene outside the character must reach it, add a member to Character and fill it in Of.
#include "engine/GameObject.h"
#include "engine/World.h"
#include "content/Tuning.h"

namespace engine {
class Animator;
}
class AnimationHandler;
class TransformPositioner;
class StateDriver;
class Sounder;

namespace game {

inline constexpr const char* kCharacterTemplate = "character";
inline constexpr const char* kCharacterTag = "Player";

// The character's child objects, by name.
struct CharacterChildren {
    static constexpr const char* Model = "Model";                      // the mesh and its animator
    static constexpr const char* GateSensor = "GateSensor";            // gates and enemies
    static constexpr const char* ClimbProbe = "ClimbProbe";            // walls ahead
    static constexpr const char* GroundSensorRig = "GroundSensorRig";  // the ground under the feet
    static constexpr const char* LadderHolder = "LadderHolder";        // holds the stack; turns it onto walls
    static constexpr const char* StackAnchor = "StackAnchor";          // child of the holder: the first part
};

// Registers the template "character", built with these settings. Instantiate it once per scene.
void RegisterCharacterTemplate(engine::World& world, const Tuning& tuning);

// A built character's parts, for the scene's wiring.
struct Character {
    engine::GameObject* root = nullptr;
    engine::GameObject* model = nullptr;
    engine::GameObject* gateSensor = nullptr;
    engine::GameObject* climbProbe = nullptr;
    engine::GameObject* groundSensorRig = nullptr;
    engine::GameObject* ladderHolder = nullptr;
    engine::GameObject* stackAnchor = nullptr;
    engine::Animator* animator = nullptr;        // on the model: winning disables the root's components
    AnimationHandler* animation = nullptr;
    TransformPositioner* positioner = nullptr;   // the only way the character is moved
    StateDriver* driver = nullptr;               // runs the active states every physics step
    Sounder* sounder = nullptr;

    static Character Of(engine::GameObject& root);
};

}  // namespace game
