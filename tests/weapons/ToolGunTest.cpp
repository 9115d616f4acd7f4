// The tool gun: which body it links, where it carries it, what pulls the carry in, how it
// lets go, and the ragdoll it takes whole.
#include "weapons/ToolGun.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "foundation/input/InputProvider.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/Health.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "interface/controls/ScrollUI.h"
#include "tests/weapons/WeaponsFixture.h"
#include "world/building/BTS_Controller.h"

#include <cmath>
#include <limits>

using namespace engine;
using namespace Korvane;
using engine::testing::TestWorld;
using Korvane::testing::RecordingHitButton;

namespace {

// Fixture with a gun whose aim point sits 1 m up at the origin, a scroll control that starts
// switched off and a button that records its caption. Bodies and walls are placed at the same
// height straight ahead, so their z is their distance from the aim. The tests read and write the
// gun's own fields to set up a carry without playing through it.
class ToolGunTest : public ::testing::Test {
protected:
    TestWorld world;
    ToolGun* gun = nullptr;
    GameObject* scroll = nullptr;
    RecordingHitButton* button = nullptr;

    void SetUp() override {
        world.input();
        button = &world.Create("HitButton").AddComponent<RecordingHitButton>();
        scroll = &world.Create("ScrollUI");
        scroll->AddComponent<ScrollUI>();
        scroll->SetActive(false);
        GameObject& object = world.Create("ToolGun");
        // The gun stays inactive until its aim, layer mask and caption are set, so enabling it
        // finds them in place.
        object.SetActive(false);
        gun = &object.AddComponent<ToolGun>();
        Transform& aim = world.Create("Aim", &object.transform()).transform();
        aim.SetPosition(Vector3(0, 1, 0));
        gun->AimTransform = Ref<Transform>(&aim);
        gun->_layerMask = LayerMask(~0);
        gun->_grabText = "Link";
        object.SetActive(true);
        world.Frames(1);
    }

    // Makes a floating box of 0.5 m, so its near face is 0.25 m closer than z: a body at 6 is hit
    // at 5.75. Gravity is off at the start, which lets the release test see the gun turn it on.
    Rigidbody& Body(float z, float mass = 10, int layer = 0, bool kinematic = false) {
        GameObject& box = world.Create("Body");
        box.SetLayer(layer);
        box.transform().SetPosition(Vector3(0, 1, z));
        box.transform().SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
        box.AddComponent<BoxCollider>();
        auto& body = box.AddComponent<Rigidbody>();
        body.SetMass(mass);
        body.SetUseGravity(false);
        body.SetKinematic(kinematic);
        return body;
    }
    // A collider with no rigidbody, so it blocks the aim without being something to link. It is
    // 0.1 m thick, so a wall at 5 is hit at 4.95.
    GameObject& Wall(float z) {
        GameObject& wall = world.Create("Wall");
        wall.transform().SetPosition(Vector3(0, 1, z));
        wall.transform().SetLocalScale(Vector3(2, 2, 0.1f));
        wall.AddComponent<BoxCollider>();
        return wall;
    }
    // HitStart begins the search and the link is made in a physics step, hence the step before the
    // check. A failed assertion here leaves this helper but not the test that called it.
    void Link(Rigidbody& body) {
        gun->HitStart();
        world.FixedSteps(1);
        ASSERT_EQ(gun->_linkedRB.get(), &body);
    }
    // Destroyed at the end of one frame.
    void Gone(GameObject& object) {
        Object::Destroy(object);
        world.Frames(1);
    }
    float Z(Rigidbody& body) const { return body.transform().position().z; }
};

// The bodies start dynamic, so a kinematic one shows that the gun took it. The two masses stand on
// either side of the limit: 1000 links and 1000.5 does not.
TEST_F(ToolGunTest, LinksTheFirstAcceptableBodyAlongTheAim) {
    struct Case {
        const char* name;
        float mass;
        int layer;
        bool wallInFront;
        bool linked;
    };
    for (const Case& c : {Case{"mass 1000 is accepted", 1000, 0, false, true},
                          Case{"heavier is not", 1000.5f, 0, false, false},
                          Case{"the play-area layer is not", 10, ToolGun::kPlayAreaLayer, false, false},
                          Case{"a static wall in front is no body", 10, 0, true, false}}) {
        SCOPED_TRACE(c.name);
        Rigidbody& body = Body(6, c.mass, c.layer);
        GameObject* wall = c.wallInFront ? &Wall(3) : nullptr;
        gun->HitStart();
        world.FixedSteps(3);
        EXPECT_EQ(gun->isLinked(), c.linked);
        EXPECT_EQ(body.isKinematic(), c.linked);
        if (wall) {
            // The search goes on while Hit is held: the body is linked once the wall is gone.
            Gone(*wall);
            world.FixedSteps(2);
            EXPECT_EQ(gun->_linkedRB.get(), &body);
        }
        // Called for the refused bodies too, because the search would otherwise go on into the
        // next case. The body is then destroyed so that the next one stands alone at 6 m.
        gun->HitEnd();
        Gone(body.gameObject());
        world.FixedSteps(1);
    }
}

// Starts from the range given by the hit, moves it with the stick from four set ranges, then
// checks that the body itself follows the range.
TEST_F(ToolGunTest, CarriesAtTheScrolledDistanceClampedBetweenOneAndTwoHundredMetres) {
    Rigidbody& body = Body(6);
    Link(body);
    EXPECT_NEAR(gun->_linkedRange, 5.75f, 0.05f) << "the distance to the hit point";
    EXPECT_TRUE(scroll->activeSelf()) << "the scroll control shows while linked";
    // Half a second of the stick: the range moves by the action's value per second.
    struct Case {
        float start;
        float stick;
        float expected; // NaN: start + value / 2
    };
    // NaN marks the cases that end between the limits. It compares equal to nothing, itself
    // included, so it has to be found with isnan.
    const float free = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{10, 0.5f, free}, Case{10, -0.5f, free}, Case{199.5f, 1, 200}, Case{1.5f, -1, 1}}) {
        SCOPED_TRACE(c.start);
        gun->_linkedRange = c.start;
        world.input().Set("<Gamepad>/rightStick/y", c.stick);
        // The frame lets the action pick up the stick. The expected range is built from the
        // action's value, not from the stick's, so it holds even if the two differ.
        world.Frames(1);
        const float value = InputProvider::GameControls().Player().Scroll().ReadValue<float>();
        // With a value of zero the two free cases would pass without the range having moved.
        ASSERT_NE(value, 0);
        // Set again because the frame above may already have moved the range.
        gun->_linkedRange = c.start;
        world.FixedSteps(25);
        world.input().Set("<Gamepad>/rightStick/y", 0);
        // For example, a value of 0.5 over 25 steps of 0.02 s adds 0.25, taking 10 to 10.25.
        const float expected =
            std::isnan(c.expected) ? c.start + value * 25 * Time::fixedDeltaTime() : c.expected;
        EXPECT_NEAR(gun->_linkedRange, expected, 0.05f);
    }
    // The stick is back at zero, so the range stays at 4 while the drag has three seconds to
    // settle.
    gun->_linkedRange = 4;
    world.Seconds(3);
    EXPECT_NEAR(Z(body), 4, 0.1f) << "the drag brings the body to the aim's point at the range";
}

TEST_F(ToolGunTest, AnObstacleBeyondOneMetrePullsTheCarryInForGood) {
    Rigidbody& body = Body(6);
    Link(body);
    gun->_linkedRange = 20;
    GameObject& close = Wall(0.5f);
    world.FixedSteps(2);
    EXPECT_FLOAT_EQ(gun->_linkedRange, 20) << "0.5 m in front does not pull in";
    Gone(close);
    GameObject& wall = Wall(5);
    world.FixedSteps(2);
    EXPECT_NEAR(gun->_linkedRange, 4.95f, 0.05f);
    Gone(wall);
    world.FixedSteps(5);
    EXPECT_NEAR(gun->_linkedRange, 4.95f, 0.05f) << "stays pulled in once the wall is gone";
}

// The kinematic flag returns to what it was before the link, but gravity ends up on even though
// these bodies had it off.
TEST_F(ToolGunTest, ReleaseDropsWithTheCarriedVelocityAndGivesTheFlagsBack) {
    for (bool wasKinematic : {false, true}) {
        SCOPED_TRACE(wasKinematic);
        Rigidbody& body = Body(6, 10, 0, wasKinematic);
        Link(body);
        gun->_linkedRange = 10;
        world.FixedSteps(3);
        // The velocity is the last drag step's movement over that step's time. It is worked out
        // before HitEnd, so it does not depend on what the release leaves in these fields.
        const Vector3 expected = gun->_deltaPos / gun->_lastDt;
        gun->HitEnd();
        EXPECT_FALSE(scroll->activeSelf());
        EXPECT_EQ(body.isKinematic(), wasKinematic);
        EXPECT_TRUE(body.useGravity()) << "gravity is on after the drop, whatever it was before";
        if (!wasKinematic) {
            EXPECT_NEAR((body.velocity() - expected).Magnitude(), 0, 1e-3f);
        }
        Gone(body.gameObject());
    }
    // A release before the first drag step of a new link leaves the body at rest.
    Rigidbody& body = Body(6);
    gun->HitStart();
    world.FixedSteps(1);
    // Puts the fields in the state they have before a drag step. Dividing zero by zero would give
    // NaN, so the comparison with zero also shows that the release does not use that quotient.
    gun->_deltaPos = Vector3::zero;
    gun->_lastDt = 0;
    gun->HitEnd();
    EXPECT_EQ(body.velocity(), Vector3::zero);
}

TEST_F(ToolGunTest, LinksEndSafelyWhenTheWorldIsFrozenTheGunPutAwayOrTheBodyGone) {
    {
        SCOPED_TRACE("released during a freeze");
        Rigidbody& body = Body(6);
        Link(body);
        // The link has made the body kinematic by the time the freeze starts, and the release
        // comes before the unfreeze. The state found at the freeze must therefore not be the one
        // handed back.
        GlobalFreezer::FreezeShortcutS();
        world.Frames(2);
        gun->HitEnd();
        GlobalFreezer::UnfreezeS();
        world.Frames(2);
        EXPECT_FALSE(body.isKinematic()) << "the unfreeze gives back the released body dynamic";
        Gone(body.gameObject());
    }
    {
        SCOPED_TRACE("the gun put away while linked");
        Rigidbody& body = Body(6);
        Link(body);
        // There is no HitEnd here: disabling the gun has to end the link, hide the scroll control
        // and clear the caption by itself. Enabling it sets the caption again.
        gun->gameObject().SetActive(false);
        EXPECT_FALSE(body.isKinematic());
        EXPECT_FALSE(scroll->activeSelf());
        EXPECT_TRUE(button->text.empty());
        gun->gameObject().SetActive(true);
        EXPECT_EQ(button->text, "Link");
        Gone(body.gameObject());
    }
    {
        SCOPED_TRACE("the body switched off, then destroyed");
        for (bool destroy : {false, true}) {
            Rigidbody& body = Body(6);
            Link(body);
            if (destroy) {
                Gone(body.gameObject());
            } else {
                body.gameObject().SetActive(false);
                // The gun notices the inactive body in a physics step, so one has to run before
                // the check.
                world.FixedSteps(1);
            }
            EXPECT_FALSE(gun->isLinked());
            EXPECT_FALSE(scroll->activeSelf());
            // A destroyed body must not be touched again through the reference, so just the
            // switched-off one is cleaned up here.
            if (!destroy) Gone(body.gameObject());
        }
    }
}

// The bones stand at 6 and 5 m, and the aim meets the nearer one, parts[1], first. With the range
// at 8 the bone at 6 lies in the way, and it would pull the carry in if it counted as an obstacle.
TEST_F(ToolGunTest, ABoneLinksItsWholeRagdollWhoseOtherBonesAreNoObstacle) {
    const std::vector<RagdollPart*> parts = Korvane::testing::FloatingRagdoll(world, {6.0f, 5.0f}, false);
    Rigidbody& near = *parts[1]->rigidbody();
    Link(near);
    EXPECT_EQ(gun->_linkedBodies.size(), 2u);
    gun->_linkedRange = 8;
    world.FixedSteps(3);
    EXPECT_FLOAT_EQ(gun->_linkedRange, 8) << "the other bone in the way is the ragdoll's own";
    gun->HitEnd();
    EXPECT_FALSE(near.isKinematic()) << "a bone is dynamic at release";
}

} // namespace

namespace {

TEST_F(ToolGunTest, APlacedBuildingFlashesTheBeamTowardItWhileTheGunIsEnabled) {
    GameObject& beam = world.Create("Beam", &gun->transform());
    auto& line = beam.AddComponent<LineRenderer>();
    gun->_lineRenderer = Ref<LineRenderer>(&line);
    Transform& placed = world.Create("Placed").transform();
    placed.SetPosition(Vector3(3, 1, 8));
    Building::BTS_Controller::OnBuild->Invoke(&placed);
    world.Frames(2);
    ASSERT_EQ(line.positionCount(), 6);
    EXPECT_EQ(line.GetPosition(5), placed.position());
    EXPECT_FALSE(line.enabled()) << "with nothing linked the line stays hidden; the effects show";

    gun->gameObject().SetActive(false);
    world.Frames(40);
    // Moved before the second event, so a flash from the disabled gun would end at x = -3 and
    // could be told from the earlier one at x = 3.
    placed.SetPosition(Vector3(-3, 1, 8));
    Building::BTS_Controller::OnBuild->Invoke(&placed);
    gun->gameObject().SetActive(true);
    world.Frames(2);
    EXPECT_NE(line.GetPosition(5), placed.position()) << "a disabled gun does not listen";
}

} // namespace
