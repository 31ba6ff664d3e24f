/*
 * Turns restart requests into scene loads. Only Restart::RestartLevel loads the active scene
 * again, by name; the trigger and SceneHandler_Scriptable go to scene 0, and
 * RestartScriptableObject takes the index from its caller.
 */
#include "services/Restart.h"

#include <string>

#include "engine/Collider.h"
#include "engine/World.h"

void Restart::RestartLevel() {
    const std::string name = world().activeSceneName();  // a copy: the load renames the scene
    world().LoadScene(name);
}

void Restart::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) world().LoadScene(0);
}

namespace DataSystem {
void RestartScriptableObject::LoadScene(int index) { engine::World::Current().LoadScene(index); }
void RestartScriptableObject::LoadSceneAditive(int index) { engine::World::Current().LoadSceneAdditive(index); }
}  // namespace DataSystem

void SceneHandler_Scriptable::RestartLevel() { engine::World::Current().LoadScene(0); }
