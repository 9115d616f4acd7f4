/*
 * Steps a test world frame by frame and checks where the real camera ends up when a virtual camera
 * drives it. The fixture builds the target, the virtual camera with its follow rig, and the camera
 * object whose brain takes over the resulting pose. A test changes settings or moves the player,
 * calls world.Frames, and only then reads the brain's transform, since the pose is worked out
 * during a frame. The last test builds its own world, because pan and tilt need no follow target.
 */
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/ThirdPersonAim.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A player at the origin facing +Z, a third-person camera on it and the real camera.
class ThirdPerson : public ::testing::Test {
protected:
    // Damping is zero so that a single frame reaches the final pose. With the player at the origin
    // and the camera on the right shoulder, that pose is (0.5, 0.5, -3): shoulder offset, arm
    // length, then distance straight back.
    ThirdPerson() {
        player = &world.Create("AimCore").transform();
        GameObject& cameraObject = world.Create("Main Camera");
        cameraObject.AddComponent<Camera>();
        brain = &cameraObject.AddComponent<CameraBrain>();
        GameObject& vcamObject = world.Create("Follow Camera");
        vcam = &vcamObject.AddComponent<VirtualCamera>();
        vcam->SetFollow(player);
        follow = &vcamObject.AddComponent<ThirdPersonFollow>();
        follow->damping = Vector3::zero;
        follow->shoulderOffset = Vector3(0.5f, 0, 0);
        follow->verticalArmLength = 0.5f;
        follow->cameraDistance = 3;
    }
    Vector3 cameraPosition() const { return brain->transform().position(); }

    // GoogleTest builds a new fixture for each test, so every test starts from a fresh world. The
    // raw pointers below refer to objects created through this world and are set in the
    // constructor.
    testing::TestWorld world;
    Transform* player;
    CameraBrain* brain;
    VirtualCamera* vcam;
    ThirdPersonFollow* follow;
};

TEST_F(ThirdPerson, CameraSideZeroAndOnePutTheCameraOnEitherShoulder) {
    struct Case {
        float side;
        float x;
    } cases[] = {{0, -0.5f}, {1, 0.5f}, {0.5f, 0}, {0.75f, 0.25f}};
    for (const Case& c : cases) {
        // The side slides the shoulder offset from its mirror image to itself: x = 0.5 * (2 * side
        // - 1), so 0.75 gives 0.25 and 0.5 puts the camera right behind the player.
        follow->cameraSide = c.side;
        world.Frames(1);
        EXPECT_EQ(cameraPosition(), Vector3(c.x, 0.5f, -3)) << "side " << c.side;
    }
    // The rig turns with the target: facing +X, the right shoulder is toward -Z.
    player->SetRotation(Quaternion::Euler(0, 90, 0));
    follow->cameraSide = 1;
    world.Frames(1);
    // The unturned offset (0.5, 0.5, -3) rotated 90 degrees about Y: 3 back becomes x = -3 and 0.5
    // to the right becomes z = -0.5.
    EXPECT_EQ(cameraPosition(), Vector3(-3, 0.5f, -0.5f));
    EXPECT_EQ(brain->transform().forward(), Vector3::right);
}

TEST_F(ThirdPerson, DampingLetsTheRigLagAndCatchUp) {
    follow->damping = Vector3(0, 0, 0.5f);
    // Lets the rig settle at z = -3 before the target moves, so the lag measured below comes from
    // the move alone.
    world.Frames(1);
    player->SetPosition(Vector3(0, 0, 1));
    world.Frames(1, 0.05f);
    // Without damping the camera would now be at z = -2. The lag is the part of the 1 m move still
    // to be made.
    float lag = 1 - (cameraPosition().z + 3);
    EXPECT_GT(lag, 0.3f);
    world.Frames(10, 0.05f); // the damping time
    // Ten frames of 0.05 s make up the 0.5 s damping time, after which about 1% of the move may
    // remain.
    EXPECT_NEAR(cameraPosition().z, -2, 0.011f);
}

TEST_F(ThirdPerson, ObstaclesPullTheCameraIn) {
    follow->avoidObstacles.enabled = true;
    // With no damping either way, both the pull-in and the return finish within one frame.
    follow->avoidObstacles.dampingIntoCollision = 0;
    follow->avoidObstacles.dampingFromCollision = 0;
    // A wall 2 m behind the player's hand.
    float wall = -2.0f;
    std::vector<float> radii;
    // Captures wall by reference, so moving the wall later changes what the same query reports.
    follow->obstacleQuery = [&](const Vector3& origin, const Vector3& direction, float maxDistance,
                                float radius, int, const std::string&, float& hit) {
        radii.push_back(radius);
        // Rays that do not point mostly backward miss the wall.
        if (direction.z >= -0.5f) return false;
        // Distance the sphere's centre travels before its surface touches the wall plane. From z =
        // 0 straight back with radius 0.2 this is 2 - 0.2 = 1.8, which is why the camera stops at
        // wall + 0.2.
        float d = (origin.z - wall) / -direction.z - radius;
        if (d > maxDistance) return false;
        hit = d;
        return true;
    };
    world.Frames(1);
    EXPECT_NEAR(cameraPosition().z, wall + 0.2f, 1e-4f);
    EXPECT_FALSE(radii.empty());
    EXPECT_FLOAT_EQ(radii.front(), 0.2f);
    // The wall is now beyond the 3 m camera distance, so the camera must go back to its full
    // distance.
    wall = -10.0f;
    world.Frames(1);
    EXPECT_NEAR(cameraPosition().z, -3, 1e-4f);
}

TEST_F(ThirdPerson, TheDefaultObstacleQueryServesEveryCamera) {
    follow->avoidObstacles.enabled = true;
    follow->avoidObstacles.dampingFromCollision = 0;
    // No query is set on this rig, so it has to use the shared one, which reports a hit 1 m along
    // backward rays.
    ThirdPersonFollow::SetDefaultObstacleQuery(
        [](const Vector3&, const Vector3& direction, float, float, int, const std::string&, float& hit) {
            if (direction.z >= -0.5f) return false;
            hit = 1;
            return true;
        });
    world.Frames(1);
    EXPECT_NEAR(cameraPosition().z, -1, 1e-4f);
}

TEST_F(ThirdPerson, NoiseShakesAndCancellationKeepsTheAimPointCentred) {
    auto& noise = follow->gameObject().AddComponent<CameraNoise>();
    noise.rotationAmplitude = Vector3(2, 2, 0);
    noise.positionAmplitude = Vector3(0.1f, 0.1f, 0);
    noise.seed = 7;
    world.Frames(10);
    Vector3 shaken = brain->transform().forward();
    EXPECT_GT(Vector3::Angle(shaken, Vector3::forward), 0.01f);

    auto& aim = follow->gameObject().AddComponent<ThirdPersonAim>();
    aim.aimDistance = 50;
    world.Frames(10);
    // Measured from the shaken position: the camera may still move, but its forward must turn to
    // meet the aim point. That point lies 50 m ahead of the player, not of the shoulder.
    Vector3 toAim = (aim.aimTarget() - brain->transform().position()).Normalized();
    EXPECT_NEAR(Vector3::Angle(brain->transform().forward(), toAim), 0, 1e-2f);
    EXPECT_EQ(aim.aimTarget(), Vector3(0, 0, 50));

    aim.noiseCancellation = false;
    noise.SetEnabled(false); // the switch
    // With both effects off, one frame restores the exact rest pose, so no shake has built up in
    // the rig.
    world.Frames(1);
    EXPECT_EQ(brain->transform().forward(), Vector3::forward);
    EXPECT_EQ(cameraPosition(), Vector3(0.5f, 0.5f, -3));
}

TEST(PanTiltAim, TurnsTheCameraByItsAxes) {
    testing::TestWorld world;
    GameObject& cameraObject = world.Create("Main Camera");
    cameraObject.AddComponent<Camera>();
    auto& brain = cameraObject.AddComponent<CameraBrain>();
    GameObject& vcamObject = world.Create("Turret Camera");
    vcamObject.AddComponent<VirtualCamera>();
    auto& panTilt = vcamObject.AddComponent<PanTilt>();
    panTilt.referenceFrame = PanTilt::ReferenceFrame::World;
    panTilt.panAxis.value = 90;
    panTilt.tiltAxis.value = 30;
    world.Frames(1);
    Vector3 forward = brain.transform().forward();
    // Dropping y leaves the pan alone: 90 degrees turns +Z to +X.
    EXPECT_NEAR(Vector3::Angle(Vector3(forward.x, 0, forward.z), Vector3::right), 0, 1e-3f);
    EXPECT_LT(forward.y, 0) << "positive tilt looks down";
    // The angle between forward and its horizontal part is the tilt.
    EXPECT_NEAR(Vector3::Angle(forward, Vector3(forward.x, 0, forward.z)), 30, 1e-3f);
}

} // namespace
} // namespace engine
