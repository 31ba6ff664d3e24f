#pragma once
// Camera follow. CameraFollower moves the play camera's follow point after the character:
// tightly along the track and in height, softly and within |z| <= 2.5 sideways, so the view does
// not swing with every steering movement; it stops when the character falls off a ladder that is
// too short. CameraControl lets go of the follow target on request. FollowPlayer copies a linked
// object's position with an offset and turns toward its rotation.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
class VirtualCamera;
}  // namespace engine

class CameraFollower : public engine::Component {
public:
    static constexpr float kSidewaysBand = 2.5f;

    engine::Ref<engine::Transform> target;  // the character
    float followSpeed = 5;                  // sideways follow rate per second
    bool _shouldFollow = false;

    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

    void StopFollow() { _shouldFollow = false; }
    void SetShouldFollow(bool value) { _shouldFollow = value; }

private:
    bool subscribed_ = false;
};

class CameraControl : public engine::Component {
public:
    engine::Ref<engine::VirtualCamera> cmv_playCam;

    void Start() override;
    void OnDestroy() override;
    // The camera stays where it is.
    void DisableTracking();

private:
    bool subscribed_ = false;
};

class ILinkable {
public:
    virtual ~ILinkable() = default;
    virtual void SetMyLink(engine::Transform* link) = 0;
    virtual engine::Transform* GetMyLink() = 0;
    virtual engine::Transform* GetMyTransform() = 0;
};

class FollowPlayer : public engine::Component, public ILinkable {
public:
    engine::Ref<engine::Transform> player;
    float Turnspeed = 2;
    engine::Quaternion Turnto{1, 0, 0, 0};
    engine::Vector3 offset{0};
    bool readyTOGO = false;

    void SetMyLink(engine::Transform* link) override;
    engine::Transform* GetMyLink() override { return player.lookup(); }
    engine::Transform* GetMyTransform() override;
    void FixedUpdate() override;
};
