/*
 * Runs a puppet, a set of rigid bodies driven toward an animated biped's bones, and checks both
 * directions of the link: bodies following the animation and bones showing the bodies. MakePuppet
 * builds the floor, the biped and its muscles, and the tests then step the world and compare each
 * body with the target stored in its muscle. The order of behaviour calls is checked through one
 * shared text log that the recorders, a marker component and an IK callback all append to. Bodies
 * the puppet merely observes get tests of their own, since it must leave them alone.
 */
#include "engine/ik/Puppet.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/ik/AimIK.h"
#include "tests/support/BipedFixture.h"
#include "tests/support/PhysicsFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::BipedRig;
using engine::testing::TestWorld;

namespace {

// Logs every call the puppet makes, with the frame's step it came in.
class Recorder : public PuppetBehaviour {
public:
    // Has to be set before the first frame or state change, because Add() writes through it
    // without a check. The log belongs to the test.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Add(const std::string& what) { log->push_back(tag + what); }
    void OnInitiate() override { Add("initiate"); }
    void OnActivate() override { Add("activate"); }
    void OnDeactivate() override { Add("deactivate"); }
    void OnReactivate() override { Add("reactivate"); }
    void OnResurrect() override { Add("resurrect"); }
    void OnMuscleReconnected(Muscle& muscle) override {
        Add("reconnected " + muscle.target->gameObject().name());
    }
    void OnPhysicsStep(float) override { Add("step"); }
    void OnAfterFrame(float) override { Add("after frame"); }
};

// Puts the ordinary Update and LateUpdate of a component into the same log, so the puppet's calls
// can be placed before or after them.
class LateMarker : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void Update() override { log->push_back("update"); }
    void LateUpdate() override { log->push_back("late update"); }
};

// The pointers refer to components living in the test's world, so this must not be used after that
// world is gone.
struct PuppetRig {
    BipedRig rig;
    Puppet* puppet;
    AnimationPlayer* player;
};

// A biped with an animation player and a puppet of eleven muscles over it, on a floor.
PuppetRig MakePuppet(TestWorld& world, ClipPtr pose) {
    GameObject& floor = world.Create("Floor");
    // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0.
    floor.transform().SetPosition(Vector3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>().SetSize(Vector3(20, 1, 20));

    BipedRig rig = BipedRig::Make(world);
    auto& player = rig.character->AddComponent<AnimationPlayer>();
    if (pose) player.Play(pose);
    Puppet& puppet = world.Create("Puppet").AddComponent<Puppet>();
    puppet.targetRoot = Ref<Transform>(&rig.root());
    // Adds a muscle with a capsule on its body and returns the muscle's index, which is what its
    // children pass as their parent. A parent therefore has to be added before its children; -1
    // marks the root.
    auto muscle = [&](Transform* bone, int parent, float mass, float radius,
                      const MuscleLimits& limits = {}) {
        Muscle& m = puppet.AddMuscle(*bone, parent, mass, limits);
        auto& capsule = m.rigidbody->gameObject().AddComponent<CapsuleCollider>();
        capsule.SetRadius(radius);
        capsule.SetHeight(0.35f);
        capsule.SetCenter(Vector3(0, -0.15f, 0));
        return static_cast<int>(puppet.muscles().size()) - 1;
    };
    int hips = muscle(rig.hips, -1, 12, 0.12f);
    int chest = muscle(rig.chest, hips, 20, 0.14f);
    muscle(rig.head, chest, 5, 0.1f);
    // Tests rely on the order of these calls. Hips, chest and head take indices 0 to 2, so the
    // left arm is 3 and its forearm 4, the right arm 5 and 6, and the legs 7 to 10.
    for (Transform* arm : {rig.leftArm, rig.rightArm}) {
        int upper = muscle(arm, chest, 2.5f, 0.05f);
        muscle(arm == rig.leftArm ? rig.leftForearm : rig.rightForearm, upper, 2, 0.04f, {-140, 140, 10, 10});
    }
    for (Transform* thigh : {rig.leftThigh, rig.rightThigh}) {
        int upper = muscle(thigh, hips, 8, 0.07f);
        muscle(thigh == rig.leftThigh ? rig.leftShin : rig.rightShin, upper, 5, 0.055f, {-140, 140, 10, 10});
    }
    return PuppetRig{rig, &puppet, &player};
}

// The forearms bent 70 degrees at the elbow, the left thigh lifted.
ClipPtr BentPose() {
    // Each bone gets a single key at time 0 and the clip loops, so the target pose stays the same
    // however long a test runs.
    auto clip = AnimationClip::Create("Bent");
    clip->AddRotationKey("LeftForearm", 0, Vector3(-70, 0, 0));
    clip->AddRotationKey("RightForearm", 0, Vector3(-70, 0, 0));
    clip->AddRotationKey("LeftThigh", 0, Vector3(-40, 0, 0));
    clip->AddRotationKey("Hips", 0, Vector3(0, 0, 0));
    clip->SetLength(1);
    clip->SetLooping(true);
    return clip;
}

// The angle in degrees between the body and the rotation its muscle aims for; a position error
// does not show up here.
float MuscleError(const Muscle& muscle) {
    return Quaternion::Angle(muscle.rigidbody->rotation(), muscle.targetRotation);
}

} // namespace

TEST(PuppetTest, ActiveModeBringsBonesWithinFiveDegreesOfTheAnimatedPoseWithinASecond) {
    TestWorld world;
    PuppetRig p = MakePuppet(world, BentPose());
    Puppet& puppet = *p.puppet;
    world.Frames(2);
    // The error is asserted to be over 30 degrees before the second of simulation, so the later
    // limit of 5 can only be met by the muscles turning the bodies.
    int forearm = puppet.MuscleIndexOf(*p.rig.leftForearm);
    int thigh = puppet.MuscleIndexOf(*p.rig.leftThigh);
    // The bodies start in the rest pose, far from the animated one.
    ASSERT_GT(MuscleError(puppet.muscles()[static_cast<size_t>(forearm)]), 30);
    world.Seconds(1.0f);
    for (int index : {forearm, thigh}) {
        const Muscle& m = puppet.muscles()[static_cast<size_t>(index)];
        EXPECT_LT(MuscleError(m), 5.0f) << m.target->gameObject().name();
        EXPECT_LT(Vector3::Distance(m.rigidbody->position(), m.targetPosition), 0.02f);
    }
    // Mapped back: the forearm bone shows the body's pose.
    EXPECT_LT(Quaternion::Angle(p.rig.leftForearm->rotation(),
                                puppet.muscles()[static_cast<size_t>(forearm)].rigidbody->rotation()),
              0.01f);
}

TEST(PuppetTest, DeadStateFallsLimpUnderGravity) {
    TestWorld world;
    PuppetRig p = MakePuppet(world, BentPose());
    Puppet& puppet = *p.puppet;
    world.Seconds(0.5f);
    const Muscle& hips = puppet.muscles()[0];
    float standing = hips.rigidbody->position().y;
    // Proves the puppet was holding itself up first, so that ending below 0.45 means the hips
    // really dropped by about half a metre.
    EXPECT_NEAR(standing, 0.95f, 0.03f);
    puppet.SetState(PuppetState::Dead);
    world.Seconds(2.0f);
    // Down on the floor, and no longer holding the pose.
    EXPECT_LT(hips.rigidbody->position().y, 0.45f);
    EXPECT_LT(p.rig.hips->position().y, 0.45f); // the bones show it
    float worst = 0;
    for (const Muscle& m : puppet.muscles())
        worst = std::max(worst, MuscleError(m));
    // One muscle far from its target is enough, as some limbs may come to rest close to the pose
    // by chance.
    EXPECT_GT(worst, 20);
}

TEST(PuppetTest, KinematicModeFollowsTheAnimationAndDisabledModeSwitchesTheBodiesOff) {
    TestWorld world;
    PuppetRig p = MakePuppet(world, BentPose());
    Puppet& puppet = *p.puppet;
    puppet.SetMode(PuppetMode::Kinematic);
    world.Seconds(0.2f);
    for (const Muscle& m : puppet.muscles()) {
        EXPECT_TRUE(m.rigidbody->isKinematic());
        EXPECT_LT(MuscleError(m), 0.5f) << m.target->gameObject().name();
    }
    EXPECT_TRUE(puppet.isBlending() == false);
    puppet.SetMode(PuppetMode::Disabled);
    // No frame runs from here to the end: each mode change has to switch the bodies on or off, and
    // reset their kinematic flag, within the call itself.
    EXPECT_FALSE(puppet.muscles()[0].rigidbody->gameObject().activeSelf());
    puppet.SetMode(PuppetMode::Active);
    EXPECT_TRUE(puppet.isBlending());
    EXPECT_FALSE(puppet.muscles()[0].rigidbody->isKinematic());
    EXPECT_TRUE(puppet.muscles()[0].rigidbody->gameObject().activeSelf());
}

TEST(PuppetTest, MappedVelocitiesFollowTheAnimatedBones) {
    TestWorld world;
    PuppetRig p = MakePuppet(world, nullptr);
    world.Frames(2);
    for (int i = 0; i < 10; ++i) {
        // 0.05 m a frame makes 3 m/s at 60 frames a second, so the expected value depends on the
        // world's default frame step.
        p.rig.root().SetPosition(p.rig.root().position() + Vector3(0.05f, 0, 0)); // 3 m/s
        world.Frames(1);
    }
    EXPECT_NEAR(p.puppet->muscles()[0].mappedVelocity.x, 3, 0.01f);
}

TEST(PuppetTest, BehaviourCallsArriveInTheDocumentedOrder) {
    TestWorld world;
    std::vector<std::string> log;
    PuppetRig p = MakePuppet(world, BentPose());
    Puppet& puppet = *p.puppet;
    Recorder& first = puppet.gameObject().AddComponent<Recorder>();
    first.log = &log;
    first.tag = "A ";
    Recorder& second = world.Create("Second", &puppet.transform()).AddComponent<Recorder>();
    second.log = &log;
    second.tag = "B ";
    // Disabled before the first frame, so the first recorder is the one that becomes active; the
    // second is still initiated.
    second.SetEnabled(false);
    auto& marker = world.Create("Marker").AddComponent<LateMarker>();
    marker.log = &log;
    auto& ik = p.rig.character->AddComponent<AimIK>();
    ik.onPostSolve.Add([&] { log.push_back("ik"); });

    world.Frames(1, 0.02f);
    std::vector<std::string> expected = {"A initiate", "B initiate",  "A activate", "A step",
                                         "update",     "late update", "ik",         "A after frame"};
    EXPECT_EQ(log, expected);

    log.clear();
    // Switching goes by the object's name and deactivates the old behaviour before activating the
    // new one. Leaving Kinematic for Active logs reactivate, and Dead to Alive logs resurrect,
    // both for the inactive behaviour too. Entering Kinematic, dying and disconnecting add nothing
    // to the log. In the frame that follows, only the active behaviour gets the physics step and
    // the after-frame call.
    puppet.SwitchToBehaviour("Second");
    puppet.SetMode(PuppetMode::Kinematic);
    puppet.SetMode(PuppetMode::Active);
    puppet.SetState(PuppetState::Dead);
    puppet.SetState(PuppetState::Alive);
    // Index 3 is the left arm, the fourth muscle MakePuppet adds, hence the name in the expected
    // log.
    puppet.DisconnectMuscle(3);
    puppet.ReconnectMuscle(3);
    world.Frames(1, 0.02f);
    expected = {"A deactivate", "B activate",  "A reactivate",          "B reactivate",
                "A resurrect",  "B resurrect", "A reconnected LeftArm", "B reconnected LeftArm",
                "B step",       "update",      "late update",           "ik",
                "B after frame"};
    EXPECT_EQ(log, expected);
}

TEST(PuppetTest, AnObservedBodyIsReadButNeverSwitchedMovedDrivenOrMapped) {
    struct Case {
        const char* what;
        PuppetMode mode;
        PuppetState state;
    };
    const Case cases[] = {
        {"active", PuppetMode::Active, PuppetState::Alive},
        {"kinematic", PuppetMode::Kinematic, PuppetState::Alive},
        {"disabled", PuppetMode::Disabled, PuppetState::Alive},
        {"frozen", PuppetMode::Active, PuppetState::Frozen},
    };
    for (const Case& c : cases) {
        TestWorld world;
        // A bone the animation moves at 3 m/s, and a body of someone else's that drifts.
        Transform& bone = world.Create("Bone").transform();
        GameObject& bodyObject = world.Create("Body");
        // The body starts 5 above the bone, and the bone travels 30 * 0.05 = 1.5 along x. Mapping
        // the bone to the body would lift its y toward 5, and moving the body to the bone would
        // shift its x, so either mistake shows in the checks.
        bodyObject.transform().SetPosition(Vector3(0, 5, 0));
        auto& body = bodyObject.AddComponent<Rigidbody>();
        // Without gravity nothing but the puppet could change the velocity, so it must still be 1
        // along z at the end.
        body.SetUseGravity(false);
        body.SetVelocity(Vector3(0, 0, 1));
        Puppet& puppet = world.Create("Puppet").AddComponent<Puppet>();
        Muscle& muscle = puppet.ObserveBody(bone, body);
        EXPECT_TRUE(muscle.observed);
        // Lets the puppet run in its initial mode first, so the case's mode and state are applied
        // to a puppet already at work.
        world.Frames(2);
        puppet.SetMode(c.mode);
        puppet.SetState(c.state);
        for (int i = 0; i < 30; ++i) {
            bone.SetPosition(bone.position() + Vector3(0.05f, 0, 0));
            world.Frames(1);
        }
        EXPECT_TRUE(bodyObject.activeSelf()) << c.what;
        EXPECT_FALSE(body.isKinematic()) << c.what;
        EXPECT_NEAR(body.velocity().z, 1, 1e-3f) << c.what << ": not driven";
        EXPECT_NEAR(body.position().x, 0, 1e-3f) << c.what << ": not moved to the bone";
        EXPECT_NEAR(bone.position().y, 0, 1e-3f) << c.what << ": the bone not mapped to the body";
        EXPECT_NEAR(puppet.muscles()[0].mappedVelocity.x, 3, 0.01f) << c.what << ": still read";
    }
}

TEST(PuppetTest, ClearingTheMusclesDestroysOnlyTheBodiesItMade) {
    TestWorld world;
    PuppetRig p = MakePuppet(world, nullptr);
    // This handle tests false once its object is destroyed, so it can be asked after the muscle
    // list is emptied.
    Ref<GameObject> own(&p.puppet->muscles()[0].rigidbody->gameObject());
    auto& foreign = world.Create("Foreign").AddComponent<Rigidbody>();
    p.puppet->ObserveBody(foreign.transform(), foreign);
    p.puppet->ClearMuscles();
    world.Frames(1);
    EXPECT_TRUE(p.puppet->muscles().empty());
    EXPECT_FALSE(own) << "the body it made is gone";
    EXPECT_FALSE(foreign.IsDestroyed());
}
