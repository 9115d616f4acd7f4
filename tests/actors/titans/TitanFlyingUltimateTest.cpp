/*
 * Tests three additions to the basic titan: the flying variant, the ultimates and the skin's
 * animation. Each fixture extends TitanScene and fits its extra component either before boarding
 * or with the object switched off, so that it enables with its references set. Thrust, ultimates
 * and clips all run over time, and the tests check that each starts at once, ends by itself or on
 * release, and leaves no lock or effect behind when the player gets out midway.
 */
#include "actors/titans/UltimateControllerTitan.h"
#include "tests/actors/titans/TitanFixture.h"
#include "weapons/ultimates/Ultimate.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

// A function, because the options are needed for the base class, before any member of the fixture
// exists.
TitanScene::Options Flying() {
    TitanScene::Options options;
    options.flying = true;
    return options;
}

class FlyingTitan : public ::testing::Test, public TitanScene {
protected:
    RecordingDamageSource* burn = nullptr;
    FeedbackPlayer* fly = nullptr;

    FlyingTitan() : TitanScene(Flying()) {
        // Valid because Flying() made the scene build the flying controller.
        auto& flyer = static_cast<TitanFlyingController&>(*titan);
        burn = &titanObject->AddComponent<RecordingDamageSource>();
        flyer._flyDamageSource = Ref<AttackDamageSourceAbstract>(burn);
        fly = &world.Create("Fly").AddComponent<FeedbackPlayer>();
        // Ten seconds is longer than any thrust here, so when isPlaying turns false the feedback
        // was stopped and did not just run out.
        fly->Add<FeedbackPause>().seconds = 10;
        flyer._flyPlayer = Ref<FeedbackPlayer>(fly);
        // Strong enough to climb well into the hover spring's reach.
        flyer._hoverJumpPower = 80;
        Board();
    }
    TitanFlyingController& flyer() const { return static_cast<TitanFlyingController&>(*titan); }
};

// An ultimate that plays for half a second.
class HalfSecondUltimate : public Ultimate {
public:
    int plays = 0;
    // The count goes up before the first await, so a test can read it right after the call. The
    // 500 is in milliseconds.
    Task<> PlayUltimate() override {
        ++plays;
        co_await Delay(500);
    }
};

class TitanUltimates : public ::testing::Test, public TitanScene {
protected:
    UltimateControllerTitan* controller = nullptr;
    HalfSecondUltimate* ultimate = nullptr;

    TitanUltimates() {
        // The base class has already activated the titan. It is switched off again so that the new
        // controller enables with both references filled.
        titanObject->SetActive(false);
        controller = &titanObject->AddComponent<UltimateControllerTitan>();
        controller->ActivateDeactivateWith = Ref<Component>(titan);
        controller->_titanController = Ref<TitanController>(titan);
        titanObject->SetActive(true);
        ultimate = &world.Create("Ultimate").AddComponent<HalfSecondUltimate>();
        world.FixedSteps(1);
        Board();
    }
};

} // namespace

TEST_F(FlyingTitan, RestsInTheRaisedHoverAndShowsItsExitWheneverTheHoverFindsGround) {
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::HoverState>());
    Wait(3);
    EXPECT_NEAR(Height(), titan->_hoverHeight, 0.3f);
    EXPECT_TRUE(ExitShown()) << "unlike the walking titan, also in the raised hover";
}

TEST_F(FlyingTitan, ThrustsOnlyWhileJumpIsHeld) {
    // Lets the hover settle first, so that `resting` is a steady height to measure the climb
    // against.
    Wait(3);
    const float resting = Height();
    world.input().Press("<Keyboard>/space");
    world.Frames(1);
    EXPECT_TRUE(flyer().IsThrusting());
    EXPECT_TRUE(fly->isPlaying());
    EXPECT_EQ(burn->autoStarts, 1);
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::HoverState>()) << "the state does not change";
    Wait(1.5f);
    EXPECT_GT(Height(), resting + 1.5f);
    world.input().Release("<Keyboard>/space");
    world.Frames(1);
    EXPECT_FALSE(flyer().IsThrusting());
    EXPECT_FALSE(fly->isPlaying());
    EXPECT_EQ(burn->autoStops, 1);
    Wait(4);
    EXPECT_NEAR(Height(), titan->_hoverHeight, 0.5f) << "back down to its hover";
}

TEST_F(FlyingTitan, LeavingWhileJumpIsHeldEndsTheThrustAndItsDamage) {
    world.input().Press("<Keyboard>/space");
    world.Frames(1);
    ASSERT_TRUE(flyer().IsThrusting());
    // Leaves with the key still down. The three checks that follow come before any frame has run,
    // so leaving itself has to end the thrust.
    titan->Deactivate();
    EXPECT_FALSE(flyer().IsThrusting());
    EXPECT_FALSE(fly->isPlaying());
    EXPECT_EQ(burn->autoStops, 1);
    world.input().Release("<Keyboard>/space");
    // Gives the late release time to arrive. A second stop would raise the count to 2.
    Wait(0.5f);
    EXPECT_EQ(burn->autoStops, 1) << "the release no longer reaches the parked titan";
}

TEST_F(TitanUltimates, PlaysTheCurrentUltimateWithMovementLockedWhileItRuns) {
    // The current ultimate is static and outlives the scene, so each test sets it for itself and
    // cannot rely on what an earlier one left.
    UltimateControllerAbstract::Ultimate = Ref<Ultimate>(ultimate);
    Tap("<Keyboard>/q");
    EXPECT_EQ(ultimate->plays, 1);
    EXPECT_TRUE(titan->IsMovementLocked());
    Wait(0.6f);
    EXPECT_FALSE(titan->IsMovementLocked());
    EXPECT_EQ(controller->running(), 0);
}

TEST_F(TitanUltimates, AFifthUseWhileFourRunIsIgnored) {
    UltimateControllerAbstract::Ultimate = Ref<Ultimate>(ultimate);
    // No frame runs between the calls, so the first four are all still waiting when the fifth
    // comes.
    for (int i = 0; i < 5; ++i)
        controller->PlayUlt();
    EXPECT_EQ(ultimate->plays, 4);
    EXPECT_EQ(controller->running(), 4);
    // Past the half second that each ultimate takes, so all four places are free again and the
    // next call is accepted as the fifth play.
    Wait(0.6f);
    EXPECT_EQ(controller->running(), 0);
    controller->PlayUlt();
    EXPECT_EQ(ultimate->plays, 5);
}

TEST_F(TitanUltimates, WithNoCurrentUltimateNothingPlaysAndNothingLocks) {
    // Emptied on purpose, as an earlier test may have left its own ultimate here.
    UltimateControllerAbstract::Ultimate = Ref<Ultimate>();
    controller->PlayUlt();
    EXPECT_FALSE(titan->IsMovementLocked());
    EXPECT_EQ(controller->running(), 0);
}

TEST_F(TitanUltimates, AnUltimateEndingAfterThePlayerLeftLeavesTheParkedTitanAlone) {
    UltimateControllerAbstract::Ultimate = Ref<Ultimate>(ultimate);
    controller->PlayUlt();
    // The ultimate has its whole half second left. It ends during the wait, when the titan is
    // parked and has to keep its idle state and stay unlocked.
    titan->Deactivate();
    Wait(1);
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::IdleState>());
    EXPECT_FALSE(titan->IsMovementLocked());
}

namespace {

// The skin's animation on the titan's state hooks: a 0.4 s take-off clip, a landing clip whose
// end event releases the walk blend.
class TitanSkin : public ::testing::Test, public TitanScene {
protected:
    // To be called before boarding, so that the animation is listening when the titan enters its
    // first ridden state.
    TitanAnimationController& Build(bool withLanding, FeedbackPlayer* idleFeedback = nullptr) {
        ClipPtr takeOff = AnimationClip::Create("TakeOff");
        takeOff->SetLength(0.4f);
        ClipPtr landing = AnimationClip::Create("Landing");
        landing->AddEvent(0.5f, TitanAnimationController::kResetBlockingEvent);
        clips = {takeOff, landing};
        GameObject& skin = mixer->gameObject();
        // The skin is already active from the scene, so it is switched off while the new component
        // gets its references.
        skin.SetActive(false);
        auto& animation = skin.AddComponent<TitanAnimationController>();
        animation._titanController = Ref<TitanController>(titan);
        animation.AnimationMixer = Ref<AnimationPlayer>(mixer);
        animation._hoverStartClipTransition = ClipTransition(takeOff, 0);
        // Without a landing clip the transition stays empty, which is the case where a landing
        // must not block.
        if (withLanding) animation._fallEndClipTransition = ClipTransition(landing, 0);
        animation._idleFB = Ref<FeedbackPlayer>(idleFeedback);
        skin.SetActive(true);
        world.FixedSteps(1);
        return animation;
    }
    // Up into the hover and down again; true once landed.
    bool JumpAndLand() {
        // The first tap takes off, and 2.5 s covers the 0.4 s clip and the climb into the hover.
        // The second tap starts the slam.
        Tap("<Keyboard>/space");
        Wait(2.5f);
        Tap("<Keyboard>/space");
        for (int i = 0; i < 300; ++i) {
            // Checked before the next frame runs, so the caller sees the titan as it is right
            // after landing, with the landing clip barely begun. After 300 frames, 5 s, it gives
            // up and returns false.
            if (!titan->StateMachine.IsIn<TitanController::FallState>()) return true;
            world.Frames(1);
        }
        return false;
    }
    std::vector<ClipPtr> clips;
};

} // namespace

TEST_F(TitanSkin, TheTakeOffClipSetsHowLongTheJumpLasts) {
    Build(false);
    // Read without boarding or jumping: the length is passed on while the skin's component starts
    // up in Build.
    EXPECT_NEAR(titan->SJump()->_exitDelayTotal, 0.4f, 1e-4f);
}

TEST_F(TitanSkin, TheIdleFeedbackPlaysInIdleAndStopsOnLeavingIt) {
    auto& idle = world.Create("Idle").AddComponent<FeedbackPlayer>();
    // Long enough not to end by itself within the test, so only leaving idle can stop it.
    idle.Add<FeedbackPause>().seconds = 10;
    Build(false, &idle);
    Board();
    // There is no input, so the run state entered on boarding gives way to idle within this time.
    Wait(0.2f);
    ASSERT_TRUE(titan->StateMachine.IsIn<TitanController::IdleState>());
    EXPECT_TRUE(idle.isPlaying());
    world.input().Press("<Keyboard>/w");
    Wait(0.2f);
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::RunState>());
    EXPECT_FALSE(idle.isPlaying());
}

TEST_F(TitanSkin, ALandingClipBlocksTheWalkBlendUntilItsEndEvent) {
    TitanAnimationController& animation = Build(true);
    Board();
    Wait(1);
    ASSERT_TRUE(JumpAndLand());
    EXPECT_TRUE(animation.isBlockingActionRunning());
    // The landing clip's event is at 0.5 s, so it has fired by now and released the block.
    Wait(0.6f);
    EXPECT_FALSE(animation.isBlockingActionRunning());
    EXPECT_TRUE(world.log().Contains("ResetBlockingAction"));
}

TEST_F(TitanSkin, WithoutALandingClipNothingBlocks) {
    TitanAnimationController& animation = Build(false);
    Board();
    Wait(1);
    // Asserted because a titan still in the air would not be blocked either, and the check below
    // would then prove nothing.
    ASSERT_TRUE(JumpAndLand());
    EXPECT_FALSE(animation.isBlockingActionRunning());
}
