#pragma once
// A collectable crystal: touched (or at the end of a scripted move) it bursts, shows its popup,
// buzzes, counts once for the score and disappears.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Rendering.h"

namespace engine {
class Collider;
}

class CrystalPickup : public engine::Component {
public:
    engine::Color popupTextColor{1, 1, 1, 1};  // not read
    bool used = false;
    engine::Vector3 start{};
    engine::Vector3 end{};
    engine::Vector3 centerPoint{};  // not used by the move
    float duratino = 0.5f;
    float counter = 0;

    void PickUp();
    // Moves the crystal's parent from `startPoint` to `endPoint` over `duratino`, then collects it.
    void SetPosition(const engine::Vector3& startPoint, const engine::Vector3& endPoint);
    // On the ticker's frame tick during the scripted move.
    void PositionWorker();

    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroy() override;
};
