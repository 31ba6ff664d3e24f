#pragma once
// A scene component wired to one event asset: it registers while active and answers each raise
// with the matching response list. The empty and int channels wait `delay` seconds first; such a
// delayed response dies with the component's object.
#include "core/GameEvent.h"
#include "engine/Callback.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace DataSystem {

using EventVector3 = engine::ResponseList<engine::Vector3>;
using EventInt = engine::ResponseList<int>;
using EventFloat = engine::ResponseList<float>;
using EventString = engine::ResponseList<std::string>;
using EventBool = engine::ResponseList<bool>;
using EventSomeoneDied = engine::ResponseList<engine::GameObject*, float>;
using EventIntIntVector3 = engine::ResponseList<int, engine::Vector3>;
using EventTransform = engine::ResponseList<engine::Transform*>;
using EventInteractable = engine::ResponseList<IInterActable*>;

class GameEventListeners : public engine::Component {
public:
    // The deferred response of a delayed raise.
    using OnDelay = engine::Callback<>;

    float delay = 0;
    GameEvent* Event = nullptr;
    engine::ResponseList<> OnRaiseEmpty;
    EventVector3 OnRaiseVector3;
    EventInt OnRaiseInt;
    EventFloat OnRaiseFloat;
    EventString OnRaiseString;
    EventBool OnRaiseBool;
    EventSomeoneDied OnRaiseGameObjectFloat;
    EventIntIntVector3 OnRaiseIntVector3;
    EventTransform OnRaiseTransform;
    EventInteractable OnRaiseInteractable;
    std::string MethodToCall;  // editor-side data

    void OnEnable() override;
    void OnDisable() override;

    void RaiseEmpty();
    void RaiseInt(int value);
    void RaiseFloat(float value);
    void RaiseString(const std::string& value);
    void RaiseBool(bool value);
    void RaiseVector3(const engine::Vector3& position);
    void RaiseIntVector3(int v1, const engine::Vector3& pos);
    void RaiseTransform(engine::Transform* value);
    void RaiseInteractable(IInterActable* interactable);
    void RaiseGameObjectFloat(engine::GameObject* go, float respawnDelay);

private:
    engine::Routine Delay(float seconds, OnDelay onDelay);
    engine::Routine DelayInt(float seconds, int value);
};

}  // namespace DataSystem
