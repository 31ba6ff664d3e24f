#pragma once
// Components that take part in the ordered start-up of a scene, and two plain helper types that
// come with that start-up.
#include <functional>
#include <string>

#include "engine/Callback.h"

namespace engine {
class GameObject;
}

class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual std::string myName() const = 0;
    virtual int InitOrder() const = 0;
    virtual void InitOrder(int order) = 0;
    // Starts the component's initialisation; it calls `onInitialiezd` when done.
    virtual void OnInitialized(std::function<void()> onInitialiezd) = 0;
    virtual engine::GameObject* GetMyGameObject() = 0;
    virtual std::string GetScriptName() const = 0;
};

struct InitializablesHolder {
    std::string Name;
    int intOrder = 0;
    engine::GameObject* initializableObject = nullptr;
    engine::GameObject* myInitializable = nullptr;
    InitializablesHolder() = default;
    InitializablesHolder(IInitializable& initializable, engine::GameObject* go, std::string name)
        : Name(std::move(name)), intOrder(initializable.InitOrder()), initializableObject(go), myInitializable(go) {}
    IInitializable* GetInitializable() const;
};

class ITick {
public:
    virtual ~ITick() = default;
    virtual engine::Event<>& OnUpdateEvent() = 0;
    virtual engine::Event<>& OnLateUpdateEvent() = 0;
    virtual engine::Event<>& OnFixedUpdateEvent() = 0;
};
