#pragma once
// Named game events as data assets that outlive scenes. A raise goes to the registered listener
// components (the most recently registered first), then to the code subscribers of the channel,
// then to the optional follow-up event, always on its empty channel.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Callback.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace DataSystem {

class GameEventListeners;

// The payload of the interactable channel.
class IInterActable {
public:
    virtual ~IInterActable() = default;
    virtual int32_t InterActableID() const = 0;
    virtual void InterActableID(int32_t id) = 0;
    virtual engine::GameObject* GetGameObject() = 0;
    virtual void StartedLife() = 0;
    virtual void EndedLife() = 0;
};

class GameEvent : public engine::Asset {
public:
    std::string MethodToCall;  // editor-side data
    std::vector<GameEventListeners*> listeners;
    engine::Event<> OnRaiseEmpty;
    engine::Event<engine::Vector3> OnRaiseVector3;
    engine::Event<int> OnRaiseInt;
    engine::Event<float> OnRaiseFloat;
    engine::Event<std::string> OnRaiseString;
    engine::Event<bool> OnRaiseBool;
    engine::Event<engine::GameObject*, float> OnSomeoneDied;
    engine::Event<int, engine::Vector3> OnRaiseIntVector3;
    engine::Event<engine::Transform*> OnRaiseTransform;
    engine::Event<IInterActable*> OnRaiseInteractable;
    engine::Event<> OnRequestedComponent;  // editor-side data
    bool methodSet = false;                // editor-side data
    int lockedMethod = 0;                  // editor-side data
    std::vector<std::string> registeredListeners;
    GameEvent* DefaultGameEventTOCall = nullptr;
    std::vector<std::string> references;  // editor-side data

    const std::string& GetMethodToCall() const { return MethodToCall; }

    void RaiseEmpty();
    void RaiseInt(int value);
    void RaiseFloat(float value);
    void RaiseString(const std::string& value);
    void RaiseBool(bool value);
    void RaiseVector3(const engine::Vector3& position);
    void RaiseIntVector3(int value1, const engine::Vector3& pos);
    void RaiseTransform(engine::Transform* value);
    void RaiseInteractable(IInterActable* interactable);
    void RaiseGameObjectFloat(engine::GameObject* go, float respawnDelay);

    void RegisterListener(GameEventListeners* listener);
    void UnregisterListener(GameEventListeners* listener);

protected:
    void OnLoad() override { listeners.clear(); }

private:
    // A walk in progress over `listeners`: `next` counts the listeners still to answer, which sit
    // at the front of the list. Walks nest when a response raises this event again.
    struct WalkCursor {
        std::size_t next;
        WalkCursor* outer;
    };
    WalkCursor* walks_ = nullptr;

    template <class Deliver>
    void Walk(Deliver&& deliver);
    void FollowUp();
};

}  // namespace DataSystem
