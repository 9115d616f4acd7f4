// The grab hand and the time gun: picking up, carrying, throwing and dropping bodies, and
// the world freeze toggled once per press.
#include "weapons/GrabHand.h"
#include "character/camera/CameraLookPoint.h"
#include "engine/core/Time.h"
#include "foundation/camera/AimTargetNoLock.h"
#include "foundation/time/GlobalFreezer.h"
#include "tests/weapons/WeaponsFixture.h"
#include "weapons/Explosible.h"
#include "weapons/TimeGun.h"

#include <cmath>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;
using engine::testing::VectorNear;

namespace {

class Grabbing : public ::testing::Test {
protected:
    TestWorld world;
    GrabHand* hand = nullptr;
    RecordingHitButton* button = nullptr;

    void SetUp() override {
        button = &world.Create("HitButton").AddComponent<RecordingHitButton>();
        GameObject& aimPoint = world.Create("AimTargetNoLock");
        // On the near face of the box under the view.
        aimPoint.transform().SetPosition(Vector3(0, 1, 3.5f));
        aimPoint.AddComponent<AimTargetNoLock>();
        GameObject& object = world.Create("GrabHand");
        // Inactive until the carry point, the timings and the captions are set, so that activation
        // finds them in place.
        object.SetActive(false);
        hand = &object.AddComponent<GrabHand>();
        Transform& carry = world.Create("Carry", &object.transform()).transform();
        // The carry point is at (0, 1, 1), 3 m short of where Box() places its bodies. The
        // expected throw velocity is worked out from it.
        carry.SetLocalPosition(Vector3(0, 1, 1));
        hand->AimTransform = Ref<Transform>(&carry);
        hand->_grabDelayMs = 100;
        hand->_forceLimit = 2;
        hand->_grabText = "Grab";
        hand->_throwText = "Throw";
        object.SetActive(true);
    }

    // A loose box `scale` big, 4 m ahead, under the view.
    Rigidbody& Box(float scale = 1, const char* name = "Box") {
        GameObject& box = world.Create(name);
        box.SetLayer(11);
        box.transform().SetPosition(Vector3(0, 1, 4));
        box.transform().SetLocalScale(Vector3(scale, scale, scale));
        auto& collider = box.AddComponent<BoxCollider>();
        auto& body = box.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        // The newest box becomes the one looked at, so a second call to Box() moves the hand's aim
        // away from the first.
        Look(collider);
        return body;
    }
    // The collider under the view is shared static state. Setting it directly stands in for a
    // camera looking at the box.
    void Look(Collider& collider) { CameraLookPoint::LookAtCollider.get() = Ref<Collider>(&collider); }
    // A press and its release with one frame between them. The same tap grabs with an empty hand
    // and throws with a full one.
    void Tap() {
        hand->HitStart();
        world.Frames(1);
        hand->HitEnd();
    }
    // Half a second covers the 100 ms grab delay and the way to the hand. A failed ASSERT here
    // only leaves this helper, and the calling test runs on.
    void Hold(Rigidbody& body) {
        Tap();
        world.Seconds(0.5f);
        ASSERT_EQ(hand->_linkedRB.get(), &body);
    }
};

TEST_F(Grabbing, ATapHoldsTheBodyShrunkAndASecondTapThrowsItAtTheAimPointBackAtFullSize) {
    // Both sizes must end at exactly 1 after the throw, so a box that started at 2 does not get
    // its old scale back.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        Rigidbody& body = Box(scale);
        EXPECT_EQ(button->text, "Grab");
        Tap();
        // With the frame inside Tap() this is still under the 100 ms grab delay.
        world.Seconds(0.05f);
        EXPECT_FALSE(hand->isHolding()) << "the grab delay";
        world.Seconds(0.5f);
        ASSERT_TRUE(hand->isHolding());
        EXPECT_TRUE(body.isKinematic());
        EXPECT_FALSE(body.useGravity());
        EXPECT_EQ(body.gameObject().layer(), GrabHand::kGrabbedLayer);
        EXPECT_EQ(button->text, "Throw");
        EXPECT_TRUE(VectorNear(body.transform().localScale(), Vector3::one * GrabHand::kCarriedScale));
        EXPECT_TRUE(VectorNear(body.position(), hand->AimTransform->position(), 0.15f))
            << "carried at the hand";

        // Moved from the box's face to 10 m ahead, which gives the throw a direction and a
        // strength that can be worked out.
        AimTargetNoLock::T()->SetPosition(Vector3(0, 1, 10));
        Tap();
        // The body is still held 0.25 s after the tap and free 0.1 s later, so the release falls
        // between these two checks.
        world.Seconds(0.25f);
        EXPECT_TRUE(body.isKinematic()) << "the throw clip plays first";
        world.Seconds(0.1f);
        EXPECT_FALSE(body.isKinematic());
        EXPECT_TRUE(body.useGravity());
        EXPECT_FALSE(hand->isHolding());
        // The throw is the way from the hand to the aim point times the force limit of 2: from (0,
        // 1, 1) to (0, 1, 10) is 9 m along Z, which gives 18 m/s.
        const Vector3 expected = (Vector3(0, 1, 10) - hand->AimTransform->position()) * 2;
        body.transform().SetPosition(Vector3(0, 1, 4));
        const Vector3 v = body.velocity();
        // The height is left out because gravity is on again and has already pulled at the body
        // since its release.
        EXPECT_TRUE(VectorNear(Vector3(v.x, 0, v.z), expected, 0.05f)) << "gravity has had a moment";
        // Put back so that the next size starts from the same aim point.
        AimTargetNoLock::T()->SetPosition(Vector3(0, 1, 3.5f));
        // Scale, layer and caption come back some time after the release, not in the same step.
        world.Seconds(1.0f);
        EXPECT_EQ(body.transform().localScale(), Vector3::one);
        EXPECT_FLOAT_EQ(body.transform().localScale().x, 1.0f) << "exactly 1, whatever it was";
        EXPECT_EQ(body.gameObject().layer(), 11);
        EXPECT_EQ(button->text, "Grab");
        Object::Destroy(body.gameObject());
        world.Frames(1);
    }
}

TEST_F(Grabbing, AnInterruptionDropsTheBodyWithItsCarryVelocityAndAZeroFrameTimeGivesNoNaN) {
    Rigidbody& body = Box();
    Hold(body);
    for (int i = 0; i < 5; ++i) {
        // Moves the hand 0.1 m in each frame. At 60 frames a second that is 6 m/s, the speed the
        // body must keep when it is dropped.
        hand->AimTransform->SetPosition(hand->AimTransform->position() + Vector3(0.1f, 0, 0));
        world.Frames(1);
    }
    hand->HitIterrupt();
    EXPECT_FALSE(body.isKinematic());
    EXPECT_TRUE(VectorNear(body.velocity(), Vector3(0.1f * 60, 0, 0), 0.05f));

    // Picked up again and dropped after a frame of no time.
    Hold(body);
    // A velocity taken as distance over frame time would be 0 / 0 here. The drop must give zero
    // instead, since a NaN would spoil the body's motion for good.
    world.Frames(1, 0.0f);
    hand->HitIterrupt();
    EXPECT_TRUE(std::isfinite(body.velocity().x));
    EXPECT_EQ(body.velocity(), Vector3::zero);
}

TEST_F(Grabbing, ASecondPressDuringTheGrabDelayStartsNoSecondGrab) {
    Rigidbody& first = Box(1, "First");
    Tap();
    Rigidbody& second = Box(1, "Second");
    // Both boxes are created at the same spot, so this one is moved aside before a frame runs and
    // the physics can push them apart.
    second.transform().SetPosition(Vector3(2, 1, 4));
    // Comes while the first grab is still waiting out its delay and the view is already on the
    // second box. The pending grab must keep its own body and not pick up the new one.
    hand->HitStart();
    world.Seconds(0.5f);
    hand->HitEnd();
    EXPECT_EQ(hand->_linkedRB.get(), &first);
    EXPECT_FALSE(second.isKinematic());
    EXPECT_EQ(second.gameObject().layer(), 11);
}

TEST_F(Grabbing, BodiesOnThePlayAreaLayerAreNeverTakenAndAThrownExplosiveLeavesWithNoFuse) {
    Rigidbody& zone = Box(1, "Zone");
    // Replaces the layer 11 that Box() gave it, which the hand does accept.
    zone.gameObject().SetLayer(GrabHand::kPlayAreaLayer);
    Tap();
    world.Seconds(0.5f);
    EXPECT_FALSE(hand->isHolding());
    Rigidbody& bomb = Box(1, "Bomb");
    bomb.gameObject().AddComponent<Explosible>()._delay = 3;
    Hold(bomb);
    Tap();
    world.Seconds(0.5f);
    EXPECT_EQ(bomb.gameObject().GetComponent<Explosible>()->_delay, 0);
}

TEST_F(Grabbing, ABodyLetGoOfDuringAFreezeIsDynamicAfterTheUnfreeze) {
    Rigidbody& body = Box();
    Hold(body);
    // The body is already kinematic from being carried when the freeze begins. If the unfreeze
    // brought back that state, a body dropped in the meantime would hang in the air.
    GlobalFreezer::ToggleFreeze();
    ASSERT_TRUE(GlobalFreezer::IsFreezed());
    hand->HitIterrupt();
    GlobalFreezer::ToggleFreeze();
    EXPECT_FALSE(body.isKinematic());
}

TEST_F(Grabbing, PuttingTheHandAwayOrLosingTheBodyEndsTheGrabCleanly) {
    Rigidbody& body = Box();
    Hold(body);
    hand->Deselect();
    EXPECT_FALSE(body.isKinematic()) << "dropped, not left hanging";
    // Checked without a frame in between: the layer returns inside Deselect(), while the scale
    // gets a second to grow back.
    EXPECT_EQ(body.gameObject().layer(), 11) << "layers back at once";
    world.Seconds(1);
    EXPECT_EQ(body.transform().localScale(), Vector3::one);

    // The same body is taken a second time, which also shows that Deselect() left nothing behind
    // that blocks a new grab.
    Hold(body);
    Object::Destroy(body.gameObject());
    world.Frames(2);
    EXPECT_FALSE(hand->isHolding());
    EXPECT_EQ(button->text, "Grab");

    // Gone during the grab delay: nothing is held, and the next grab works.
    Rigidbody& brief = Box(1, "Brief");
    Tap();
    // One frame into the 100 ms delay, so the body vanishes before the hand has hold of it.
    Object::Destroy(brief.gameObject());
    world.Seconds(0.5f);
    EXPECT_FALSE(hand->isHolding());
    EXPECT_FALSE(hand->isGrabbing());
    Rigidbody& next = Box(1, "Next");
    Hold(next);
}

TEST(TimeGun, EachPressTogglesTheFreezeOnceAndTheCaptionSaysWhatTheNextPressDoes) {
    TestWorld world;
    // Created before the gun is switched on, because the gun sets the button's sprite during its
    // activation and the check follows right after.
    auto& button = world.Create("HitButton").AddComponent<RecordingHitButton>();
    GameObject& crate = world.Create("Crate");
    crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    GameObject& object = world.Create("TimeGun");
    object.SetActive(false);
    auto& gun = object.AddComponent<TimeGun>();
    gun._overrideTextFreeze = "Freeze";
    gun._overrideTextUnfreeze = "Unfreeze";
    object.SetActive(true);
    EXPECT_TRUE(button.spriteSet);
    world.Frames(2);
    EXPECT_EQ(button.text, "Freeze");
    EXPECT_TRUE(world.log().Contains("Timegun enable"));
    // The state after each press and the caption for the next one, so the caption names the
    // opposite of the current state.
    const struct {
        bool frozen;
        const char* caption;
    } presses[] = {{true, "Unfreeze"}, {false, "Freeze"}, {true, "Unfreeze"}};
    for (const auto& p : presses) {
        gun.HitStart();
        // A hold within the same press must not toggle again, or the freeze would be undone before
        // the release.
        gun.HitHold();
        gun.HitEnd();
        EXPECT_EQ(GlobalFreezer::IsFreezed(), p.frozen);
        // The loose crate shows that the freeze reaches real bodies and is not just a flag.
        EXPECT_EQ(body.isKinematic(), p.frozen);
        EXPECT_EQ(button.text, p.caption);
        world.Frames(1);
    }
    // The last press left the world frozen. Putting the gun away still has to clear the sprite and
    // the caption.
    object.SetActive(false);
    EXPECT_TRUE(world.log().Contains("Timegun Disable"));
    EXPECT_FALSE(button.spriteSet);
    EXPECT_EQ(button.text, "");
}

} // namespace
