#include "tests/support/PhysicsFixture.h"

#include <algorithm>
#include <cmath>

namespace engine::testing {
namespace {

using Joints = PhysicsTest;

TEST_F(Joints, AChainOfCharacterJointsStaysWithinItsSwingLimitsUnderGravity) {
    // Five links along +X from a static anchor; gravity would hang them straight down.
    const float swing1 = 25.0f, swing2 = 15.0f;
    Rigidbody* previous = nullptr;
    std::vector<Rigidbody*> links;
    for (int i = 0; i < 5; ++i) {
        GameObject& link = Object("Link", Vector3(0.5f + i * 1.0f, 5, 0));
        auto& capsule = link.AddComponent<CapsuleCollider>();
        capsule.SetDirection(0);
        capsule.SetRadius(0.1f);
        capsule.SetHeight(0.9f);
        auto& body = link.AddComponent<Rigidbody>();
        auto& joint = link.AddComponent<CharacterJoint>();
        joint.SetAnchor(Vector3(-0.5f, 0, 0));
        joint.SetConnectedBody(previous);
        joint.SetTwistLimits(-10, 10);
        joint.SetSwing1Limit(swing1);
        joint.SetSwing2Limit(swing2);
        links.push_back(&body);
        previous = &body;
    }
    // The joint of the first link holds it to the world.
    const float limit =
        std::acos(std::cos(swing1 * Mathf::Deg2Rad) * std::cos(swing2 * Mathf::Deg2Rad)) * Mathf::Rad2Deg;
    float worst = 0.0f;
    for (int step = 0; step < 150; ++step) {
        world.FixedSteps(1);
        Vector3 parentAxis = Vector3::right;
        for (Rigidbody* link : links) {
            Vector3 axis = link->rotation() * Vector3::right;
            worst = std::max(worst, Vector3::Angle(parentAxis, axis));
            parentAxis = axis;
        }
    }
    EXPECT_LT(worst, limit + 3.0f);
    // Gravity bends the chain about Z, up to the swing2 limit.
    EXPECT_GT(worst, swing2 - 1.0f);

    // The links stay connected end to end.
    Vector3 end = Vector3(0, 5, 0);
    for (Rigidbody* link : links) {
        Vector3 start = link->position() - link->rotation() * Vector3(0.5f, 0, 0);
        EXPECT_LT(Vector3::Distance(start, end), 0.03f);
        end = link->position() + link->rotation() * Vector3(0.5f, 0, 0);
    }
}

// A limb whirled faster than its bones' max angular velocity: the cap slows it down over
// a few steps without tearing the forearm off at the elbow.
TEST_F(Joints, ALimbSpunPastItsMaxAngularVelocityStaysOnItsJoint) {
    Rigidbody* links[2] = {};
    for (int i = 0; i < 2; ++i) {
        GameObject& link = Object(i == 0 ? "Upper" : "Fore", Vector3(0.15f + i * 0.3f, 5, 0));
        auto& capsule = link.AddComponent<CapsuleCollider>();
        capsule.SetDirection(0);
        capsule.SetRadius(0.05f);
        capsule.SetHeight(0.3f);
        links[i] = &link.AddComponent<Rigidbody>();
        links[i]->SetMass(i == 0 ? 2.5f : 1.5f);
        links[i]->SetUseGravity(false);
    }
    auto& elbow = links[1]->gameObject().AddComponent<CharacterJoint>();
    elbow.SetAnchor(Vector3(-0.15f, 0, 0));
    elbow.SetConnectedBody(links[0]);
    elbow.SetTwistLimits(-10, 10);
    elbow.SetSwing1Limit(20);
    elbow.SetSwing2Limit(20);
    world.FixedSteps(1);
    // Whirled as one piece about its middle at 20 rad/s, as a flailing arm is.
    const Vector3 spin(0, 20, 0), middle(0.3f, 5, 0);
    for (Rigidbody* link : links) {
        link->SetAngularVelocity(spin);
        link->SetVelocity(Vector3::Cross(spin, link->position() - middle));
    }
    float widest = 0.0f;
    for (int step = 0; step < 30; ++step) {
        world.FixedSteps(1);
        const Vector3 here = elbow.transform().TransformPoint(elbow.anchor());
        const Vector3 there = links[0]->transform().TransformPoint(elbow.connectedAnchor());
        widest = std::max(widest, Vector3::Distance(here, there));
    }
    EXPECT_LT(widest, 0.03f) << "the forearm stays on the elbow (capped after the solver: 12 cm off)";
    for (Rigidbody* link : links)
        EXPECT_LT(link->angularVelocity().Magnitude(), 7.5f) << "capped at 7 rad/s";
}

TEST_F(Joints, ConfigurableJointDrivesPullTowardTheTargetPosition) {
    GameObject& object = Object("Slider", Vector3(0, 5, 0));
    object.AddComponent<BoxCollider>();
    auto& body = object.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    auto& joint = object.AddComponent<ConfigurableJoint>();
    joint.SetYMotion(ConfigurableJointMotion::Locked);
    joint.SetZMotion(ConfigurableJointMotion::Locked);
    joint.SetAngularXMotion(ConfigurableJointMotion::Locked);
    joint.SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint.SetAngularZMotion(ConfigurableJointMotion::Locked);
    joint.SetXDrive(JointDrive{200.0f, 20.0f});
    world.FixedSteps(2);
    EXPECT_NEAR(body.position().x, 0.0f, 1e-3f);
    joint.SetTargetPosition(Vector3(1.5f, 0, 0));
    world.Seconds(3.0f);
    EXPECT_NEAR(body.position().x, 1.5f, 0.02f);
    EXPECT_NEAR(body.position().y, 5.0f, 0.01f);
    joint.SetTargetPosition(Vector3(-1, 0, 0));
    world.Seconds(3.0f);
    EXPECT_NEAR(body.position().x, -1.0f, 0.02f);
    // A weak drive stops where its force cap meets an opposing force.
    joint.SetXDrive(JointDrive{200.0f, 0.0f, 5.0f});
    joint.SetTargetPosition(Vector3::zero);
    for (int i = 0; i < 150; ++i) {
        body.AddForce(Vector3(-6, 0, 0));
        world.FixedSteps(1);
    }
    EXPECT_LT(body.position().x, -1.5f);
}

TEST_F(Joints, LimitedAndFreeAxes) {
    GameObject& object = Object("Hanging", Vector3(0, 5, 0));
    object.AddComponent<SphereCollider>();
    auto& body = object.AddComponent<Rigidbody>();
    auto& joint = object.AddComponent<ConfigurableJoint>();
    joint.SetXMotion(ConfigurableJointMotion::Locked);
    joint.SetZMotion(ConfigurableJointMotion::Locked);
    joint.SetYMotion(ConfigurableJointMotion::Limited);
    joint.SetLinearLimit(0.5f);
    world.Seconds(2.0f);
    EXPECT_NEAR(body.position().y, 4.5f, 0.02f);
    EXPECT_NEAR(body.position().x, 0.0f, 0.01f);
    joint.SetYMotion(ConfigurableJointMotion::Free);
    world.Seconds(0.5f);
    EXPECT_LT(body.position().y, 4.0f);
}

TEST_F(Joints, AsymmetricTwistLimitsHoldTheirSigns) {
    // A body held to the world by its joint, turned hard about +X one way and then the
    // other: it stops at the high limit going positive and at the low limit going back.
    struct Case {
        bool character;
    };
    for (Case c : {Case{false}, Case{true}}) {
        GameObject& object = Object(c.character ? "Character" : "Configurable", Vector3(0, 5, 0));
        object.AddComponent<SphereCollider>().SetRadius(0.3f);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        if (c.character) {
            auto& joint = object.AddComponent<CharacterJoint>();
            joint.SetTwistLimits(-10, 60);
            joint.SetSwing1Limit(0);
            joint.SetSwing2Limit(0);
        } else {
            auto& joint = object.AddComponent<ConfigurableJoint>();
            for (int axis = 0; axis < 3; ++axis)
                joint.SetMotion(axis, ConfigurableJointMotion::Locked);
            joint.SetAngularXMotion(ConfigurableJointMotion::Limited);
            joint.SetAngularYMotion(ConfigurableJointMotion::Locked);
            joint.SetAngularZMotion(ConfigurableJointMotion::Locked);
            joint.SetAngularXLimits(-10, 60);
        }
        auto angleAboutX = [&] {
            Vector3 up = body.rotation() * Vector3::up;
            return Vector3::SignedAngle(Vector3::up, up, Vector3::right);
        };
        for (int i = 0; i < 100; ++i) {
            body.AddTorque(Vector3(5, 0, 0));
            world.FixedSteps(1);
        }
        EXPECT_NEAR(angleAboutX(), 60.0f, 4.0f) << (c.character ? "character" : "configurable");
        for (int i = 0; i < 150; ++i) {
            body.AddTorque(Vector3(-5, 0, 0));
            world.FixedSteps(1);
        }
        EXPECT_NEAR(angleAboutX(), -10.0f, 4.0f) << (c.character ? "character" : "configurable");
    }
}

// Far from its bounds a limited axis hands the solver no limit rows: a joint swung fast
// from the middle of its range must still stop at the bound, both ways and about each axis.
TEST_F(Joints, AJointSwungFastFromMidRangeStopsAtItsLimit) {
    struct Case {
        Vector3 spin; // rad/s, at the bones' angular speed cap
        Vector3 axis; // the joint axis it turns about
        float limit;  // degrees
    };
    const Case cases[] = {
        {Vector3(7, 0, 0), Vector3::right, 45.0f},
        {Vector3(-7, 0, 0), Vector3::right, 45.0f},
        {Vector3(0, 7, 0), Vector3::up, 40.0f},
        {Vector3(0, 0, -7), Vector3::forward, 60.0f},
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        GameObject& object = Object("Spun", Vector3(static_cast<float>(i) * 3.0f, 5, 0));
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.SetDirection(0);
        capsule.SetRadius(0.05f);
        capsule.SetHeight(0.3f);
        auto& body = object.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        auto& joint = object.AddComponent<CharacterJoint>();
        joint.SetTwistLimits(-45, 45);
        joint.SetSwing1Limit(40);
        joint.SetSwing2Limit(60);
        bodies.push_back(&body);
    }
    world.FixedSteps(1);
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->SetAngularVelocity(cases[i].spin);
    std::vector<float> widest(bodies.size(), 0.0f);
    for (int step = 0; step < 40; ++step) {
        world.FixedSteps(1);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // The turn about the case's axis (the others stay near zero).
            const Quaternion turn = bodies[i]->rotation();
            const float along = std::fabs(Vector3::Dot(Vector3(turn.x, turn.y, turn.z), cases[i].axis));
            widest[i] = std::max(widest[i], 2.0f * std::atan2(along, std::fabs(turn.w)) * Mathf::Rad2Deg);
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_LT(widest[i], cases[i].limit + 3.0f) << "case " << i;
        EXPECT_GT(widest[i], cases[i].limit - 8.0f) << "case " << i;
    }
}

TEST_F(Joints, FixedJointHoldsTheStartingRelativePoseAndBreaksUnderLoad) {
    Rigidbody& base = DynamicBox("Base", Vector3(0, 5, 0));
    base.SetKinematic(true);
    Rigidbody& arm = DynamicBox("Arm", Vector3(1, 5, 0), Vector3::one, 1.0f);
    auto& weld = arm.gameObject().AddComponent<FixedJoint>();
    weld.SetConnectedBody(&base);
    weld.SetEnableCollision(false);
    world.Seconds(1.0f);
    EXPECT_TRUE(weld.isBuilt());
    EXPECT_NEAR(arm.position().y, 5.0f, 0.03f);
    // Dragging the base drags the arm with it.
    for (int i = 0; i < 50; ++i) {
        base.transform().SetPosition(Vector3(0, 5, 0.02f * (i + 1)));
        world.FixedSteps(1);
    }
    EXPECT_NEAR(arm.position().z, 1.0f, 0.05f);
    Ref<FixedJoint> handle(weld);
    weld.SetBreakForce(100.0f);
    arm.AddForce(Vector3(0, -20000, 0));
    world.FixedSteps(2);
    EXPECT_FALSE(handle);
    world.Seconds(0.5f);
    EXPECT_LT(arm.position().y, 4.0f);
}

TEST_F(Joints, AJointWithoutItsOwnBodyIsInertAndSaysSo) {
    GameObject& object = Object("Loose", Vector3::zero);
    auto& joint = object.AddComponent<FixedJoint>();
    world.FixedSteps(2);
    EXPECT_FALSE(joint.isBuilt());
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "needs a Rigidbody"));
    object.AddComponent<Rigidbody>();
    world.FixedSteps(1);
    EXPECT_TRUE(joint.isBuilt());
}

} // namespace
} // namespace engine::testing
