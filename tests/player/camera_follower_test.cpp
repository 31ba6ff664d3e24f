// The follow point trailing the character, the play camera framing it, and the climbable marker.
#include <gtest/gtest.h>

#include "core/GlobalEventHolder.h"
#include "engine/Rendering.h"
#include "engine/Transform.h"
#include "engine/VirtualCamera.h"
#include "engine/World.h"
#include "player/CameraFollower.h"
#include "player/ClimbableSurface.h"

using namespace engine;

namespace {

// Builds the objects the follower tests share: an event holder, a character without behaviour of
// its own, and a point whose follower tracks that character. The build scope lives to the end of
// the constructor, so target and followSpeed are set while it is still open. The objects belong to
// the world passed in and the rig keeps bare pointers to them, so it must not outlive that world.
struct Rig {
    explicit Rig(World& world) {
        world.CreateObject("Events").AddComponent<GlobalEventHolder>();
        character = &world.CreateObject("Character");
        point = &world.CreateObject("FollowPoint");
        World::BuildScope scope(world);
        follower = &point->AddComponent<CameraFollower>();
        follower->target = &character->transform();
        follower->followSpeed = 5;
    }
    GameObject* character;
    GameObject* point;
    CameraFollower* follower;
};

}  // namespace

// With followSpeed 5 and a step of 0.02 s the factor is 0.1 sideways and twice that along and up.
// From the origin toward (10, 5, 2) this gives x = 10 * 0.2 = 2, y = 5 * 0.2 = 1 and z = 2 * 0.1 =
// 0.2.
TEST(CameraFollower, OneStepClosesATenthSidewaysAndAFifthAlongAndUp) {
    World world;
    Rig rig(world);
    // The step has zero length and the character is still at the origin, so the one timed step
    // below accounts for the whole measured movement.
    world.Step(0.0);  // Start
    rig.character->transform().position({10, 5, 2});
    world.Step(0.02);
    const Vector3 p = rig.point->transform().position();
    EXPECT_NEAR(p.z, 0.2f, 1e-5f);  // 0.02 * 5 of the gap
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);  // 0.02 * 10
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

TEST(CameraFollower, ACharacterSteeredToTheEdgeIsFollowedOnlyToTheBand) {
    World world;
    Rig rig(world);
    float widest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Both targets lie 0.3 outside the band of 2.5. The 150 frames on a side give the point
        // time to cross the track and come to rest on the limit.
        const float z = frame < 150 ? 2.8f : -2.8f;
        rig.character->transform().position({0.1f * static_cast<float>(frame), 0, z});
        world.Step();
        // Taking the maximum over all frames also catches an overshoot that the two checks of the
        // resting position would miss.
        widest = std::max(widest, std::abs(rig.point->transform().position().z));
        if (frame == 149) {
            EXPECT_FLOAT_EQ(rig.point->transform().position().z, 2.5f);
        }
    }
    EXPECT_LE(widest, 2.5f);
    EXPECT_FLOAT_EQ(rig.point->transform().position().z, -2.5f);
}

TEST(CameraFollower, AfterStopCamFollowThePointStaysAndCanBeSwitchedBackOn) {
    World world;
    Rig rig(world);
    rig.character->transform().position({5, 1, 1});
    world.StepSeconds(1);
    const Vector3 stopped = rig.point->transform().position();
    GlobalEventHolder::geh()->StopCamFollow.Invoke();  // the crawler: the character falls away
    // The jump changes all three axes, so a follow that went on along just one of them would break
    // the exact comparison below.
    rig.character->transform().position({30, -10, 0});
    world.StepSeconds(1);
    EXPECT_EQ(rig.point->transform().position(), stopped);
    rig.follower->SetShouldFollow(true);
    world.StepSeconds(1);
    // The point was left near x = 5 and the character stands at 30, so passing 25 takes most of
    // the gap and cannot come from a leftover movement.
    EXPECT_GT(rig.point->transform().position().x, 25);
}

TEST(VirtualCamera, ThePlayCameraHoldsTheFollowPointAtItsScreenPositionAndDistance) {
    World world;
    // The expected pixels below come from this size: 640 is half the width, and 216 is 0.3 of the
    // height.
    Screen::Current() = Screen{1280, 720, 96};
    Rig rig(world);
    GameObject& mainCamera = world.CreateObject("Main Camera");
    mainCamera.tag = "MainCamera";
    Camera& camera = mainCamera.AddComponent<Camera>();
    GameObject& playCamObject = world.CreateObject("CMV_PlayCam");
    playCamObject.tag = "CMV_PlayCam";
    playCamObject.transform().rotation(math::Euler(30, 90, 0));  // behind and above, looking down the track
    VirtualCamera& playCam = playCamObject.AddComponent<VirtualCamera>();
    playCam.Follow(&rig.point->transform());
    playCam.cameraDistance = 12;
    playCam.screenY = 0.7f;  // the character low on the screen
    EXPECT_EQ(VirtualCamera::Find("CMV_PlayCam"), &playCam);
    EXPECT_EQ(VirtualCamera::Live(), &playCam);

    rig.character->transform().position({20, 0, 1});
    world.StepSeconds(2);
    // Screen points count y upward from the bottom while screenY counts downward from the top,
    // hence 1 - 0.7 = 0.3. The z of the result is the depth in front of the camera, which has to
    // equal cameraDistance.
    const Vector3 onScreen = camera.WorldToScreenPoint(rig.point->transform().position());
    EXPECT_NEAR(onScreen.x, 640, 1);
    EXPECT_NEAR(onScreen.y, 720 * 0.3f, 1);  // 0.7 of the way down
    EXPECT_NEAR(onScreen.z, 12, 1e-3f);

    auto& control = world.CreateObject("CameraControl").AddComponent<CameraControl>();
    control.cmv_playCam = &playCam;
    world.Step();
    GlobalEventHolder::geh()->OnDisableCamPlayerFollow.Invoke();
    EXPECT_EQ(playCam.Follow(), nullptr);
    const Vector3 stays = mainCamera.transform().position();
    // The character jumps 40 units down the track, which a camera still tied to the follow point
    // would show.
    rig.character->transform().position({60, 0, 0});
    world.StepSeconds(1);
    EXPECT_EQ(mainCamera.transform().position(), stays);
}

// Position and rotation behave differently: the position is taken over in one step, offset
// included, while the rotation closes a share of the angle. A step of 0.02 s turns 0.04 of the 90
// degrees, about 3.6, so five seconds leave well under one degree.
TEST(FollowPlayer, CopiesTheLinkWithItsOffsetAndTurnsTowardIt) {
    World world;
    GameObject& leader = world.CreateObject("Leader");
    leader.transform().SetPositionAndRotation({3, 0, 1}, math::Euler(0, 90, 0));
    GameObject& shadow = world.CreateObject("Shadow");
    auto& follow = shadow.AddComponent<FollowPlayer>();
    follow.offset = {0, 0.05f, 0};
    world.StepSeconds(0.5);
    EXPECT_EQ(shadow.transform().position(), Vector3(0));  // no link yet
    follow.SetMyLink(&leader.transform());
    EXPECT_EQ(follow.GetMyLink(), &leader.transform());
    world.Step(0.02);
    EXPECT_EQ(shadow.transform().position(), Vector3(3, 0.05f, 1));
    EXPECT_NEAR(math::Angle(shadow.transform().rotation(), math::Identity()), 90 * 0.04f, 0.1f);
    world.StepSeconds(5);
    EXPECT_LT(math::Angle(shadow.transform().rotation(), leader.transform().rotation()), 1);
}

// No world step runs here, so the number and the height have to be right as soon as the component
// is added and the field is set. Both end flags must start out false.
TEST(ClimbableSurface, EachMarkerCarriesItsObjectsNumberAndHeight) {
    World world;
    GameObject& wall = world.CreateObject("Wall");
    GameObject& step = world.CreateObject("Step");
    auto& a = wall.AddComponent<ClimbableSurface>();
    auto& b = step.AddComponent<ClimbableSurface>();
    a.height = {0, 4, 0};
    EXPECT_EQ(a.GetMyId(), wall.GetInstanceID());
    EXPECT_NE(a.GetMyId(), b.GetMyId());
    EXPECT_EQ(a.GetMyHeight(), Vector3(0, 4, 0));
    EXPECT_FALSE(a.EndGame || a.FailSurface);
}
