#pragma once
// The ways a level ends in a new load of the scene: the restart component (a call, or the player
// entering its trigger volume) and two data assets that the end screens' responses call.
#include "engine/Assets.h"
#include "engine/Component.h"

class Restart : public engine::Component {
public:
    // Loads the active scene again, by its name.
    void RestartLevel();
    // The player entering the volume loads scene 0.
    void OnTriggerEnter(engine::Collider& other) override;
};

namespace DataSystem {
class RestartScriptableObject : public engine::Asset {
public:
    void LoadScene(int index);
    // Adds the scene to those loaded, at the end of the frame.
    void LoadSceneAditive(int index);
};
}  // namespace DataSystem

class SceneHandler_Scriptable : public engine::Asset {
public:
    // Loads scene 0, the game scene.
    void RestartLevel();
};
