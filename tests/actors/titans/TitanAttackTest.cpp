/*
 * Checks the titan's three-attack combo from key press to dealt damage. A press puts the titan's
 * state machine into the attack state, the clip's middle event makes that attack's source deal its
 * hit, and the source records it. After the clip a window of about a second stays open in which
 * the next press continues the combo and movement is still locked. The waits are chosen to fall
 * clearly inside or outside the clip and that window.
 */
#include "tests/actors/titans/TitanFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

using Attack = TitanAttackController::RootMotionAttack;

// A ridden titan with three 0.5 s attacks, each dealing one hit through its own source at
// the middle of its clip.
class TitanCombo : public ::testing::Test, public TitanScene {
protected:
    // The scene is a base class and so complete by now. Boarding here means each test starts with
    // the titan already ridden.
    TitanCombo() { Board(); }

    void Press() { Tap("<Keyboard>/leftCtrl"); }
    // Which attacks have dealt their hit so far, in order.
    std::string Played() const {
        // Walks the sources one after the other, so hits are grouped by attack and not by time:
        // hits of attacks 0, 1, 0 read "001". A test that needs the order in time has to collect
        // it as it goes.
        std::string text;
        for (size_t i = 0; i < sources.size(); ++i)
            for (size_t n = 0; n < sources[i]->calls.size(); ++n)
                text += std::to_string(i);
        return text;
    }
    bool Attacking() const { return titan->StateMachine.IsIn<Attack>(); }
};

} // namespace

TEST_F(TitanCombo, ThreePressesWithinTheWindowPlayTheThreeAttacksOneEach) {
    std::string order;
    for (int press = 0; press < 3; ++press) {
        Press();
        EXPECT_TRUE(Attacking());
        Wait(0.6f); // the clip and a little of the window
        // Run after each press, this adds an attack's digit the first time its source shows
        // exactly one hit. The digits therefore end up in the order in which the attacks were
        // played.
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i]->calls.size() == 1 && order.find(char('0' + i)) == std::string::npos)
                order += char('0' + i);
    }
    EXPECT_EQ(order, "012");
    EXPECT_EQ(Played(), "012") << "one hit per attack";
}

TEST_F(TitanCombo, APressDuringAClipIsIgnored) {
    Press();
    Wait(0.2f);
    Press();
    Wait(0.2f);
    // Each tap takes two frames, so this press comes about 0.47 s after the first, still inside
    // the 0.5 s clip. Had it been queued, the second attack would hit about 0.25 s after the first
    // clip and show up as "01".
    Press();
    Wait(0.5f);
    EXPECT_EQ(Played(), "0");
}

TEST_F(TitanCombo, MovementIsLockedThroughTheClipAndTheWindow) {
    Wait(0.5f);
    Press();
    EXPECT_TRUE(titan->IsMovementLocked());
    // W stays down to the end of the test, so Input going from zero to non-zero below comes from
    // the lock being lifted and not from a new key.
    world.input().Press("<Keyboard>/w");
    Wait(0.3f);
    EXPECT_EQ(titan->Input, Vector2::zero) << "input ignored";
    Wait(0.9f); // clip over, 0.7 s into the window
    EXPECT_TRUE(titan->IsMovementLocked());
    EXPECT_FALSE(Attacking()) << "the default state while the window runs";
    // Now 1.6 s after the press, which is 1.1 s past the end of the clip and beyond the window.
    Wait(0.4f);
    EXPECT_FALSE(titan->IsMovementLocked());
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::RunState>()) << "back where the attack began";
    EXPECT_NE(titan->Input, Vector2::zero);
}

TEST_F(TitanCombo, TheComboWrapsAfterTheLastAttackAndRestartsAfterTheWindow) {
    for (int press = 0; press < 4; ++press) {
        Press();
        Wait(0.6f);
    }
    EXPECT_EQ(sources[0]->calls.size(), 2u) << "the fourth press wraps to the first attack";
    // Without the restart the next press would continue with the second attack, and sources[1]
    // would then count two hits instead of one.
    Wait(1.5f); // the window runs out
    Press();
    Wait(0.6f);
    EXPECT_EQ(sources[0]->calls.size(), 3u) << "a late press starts again at the first";
    EXPECT_EQ(sources[1]->calls.size(), 1u);
}

TEST_F(TitanCombo, OverrideDamagesDealTheGivenAmountOrTheSourcesOwnAndShortListsCountAsOwn) {
    auto& other = titanObject->AddComponent<RecordingDamageSource>();
    auto& third = titanObject->AddComponent<RecordingDamageSource>();
    // A reference into the controller's own list, so the changes below apply to the attack that
    // the next press plays.
    auto& first = attacks->_attacksData[0];
    first.AttackDamageSources.push_back(Ref<AttackDamageSourceAbstract>(&other));
    first.AttackDamageSources.push_back(Ref<AttackDamageSourceAbstract>(&third));
    first.OverrideDamages = {250, -1}; // one short of the three sources
    Press();
    Wait(0.6f);
    EXPECT_EQ(sources[0]->calls, std::vector<std::string>{"250"});
    EXPECT_EQ(other.calls, std::vector<std::string>{"own"});
    EXPECT_EQ(third.calls, std::vector<std::string>{"own"});
}

TEST_F(TitanCombo, ADamageWindowDealsTheFrameShareEveryFrameUntilItCloses) {
    auto& clip = attacks->_attacksData[0].AttackClip.clip;
    clip->AddEvent(0.1f, TitanAttackController::kStartProcessDamageEvent);
    clip->AddEvent(0.3f, TitanAttackController::kStopProcessDamageEvent);
    // The per-frame share is worked out from the source's own damage, so it needs a figure that
    // divides evenly by 60.
    sources[0]->_damage = 600;
    Press();
    Wait(0.6f);
    // RecordingDamageSource records no scaled hits itself: they arrive as ProcessDamage(int)
    // with the truncated share, 600 x 1/60 = 10 a frame over 0.2 s.
    int frames = 0;
    // The clip also keeps its middle event at 0.25 s, whose hit is not a frame share, so entries
    // other than "10" are left out. 0.2 s at 60 frames a second gives 12, and the bounds allow one
    // frame either way at the edges.
    for (const std::string& call : sources[0]->calls)
        frames += call == "10" ? 1 : 0;
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 13);
}

TEST_F(TitanCombo, AnAttackEndingAfterThePlayerLeftLeavesTheParkedTitanAlone) {
    Press();
    Wait(0.2f);
    // Leaves 0.2 s into the clip. The wait that follows runs past both the clip's end and the
    // window, so whatever was still pending has had its chance to change the state or the lock.
    titan->Deactivate();
    Wait(2);
    EXPECT_TRUE(titan->StateMachine.IsIn<TitanController::IdleState>());
    EXPECT_FALSE(titan->enabled());
    EXPECT_FALSE(titan->IsMovementLocked()) << "the next boarding is free to move";
}

TEST(TitanComboEmpty, WithNoAttacksAPressPlaysNothingAndLocksNothing) {
    // The list of clips is used up while the scene is being built, so this case makes its own
    // scene instead of using the fixture.
    TitanScene scene(TitanOptions{.attackClips = {}});
    scene.Board();
    scene.Tap("<Keyboard>/leftCtrl");
    scene.Wait(0.3f);
    EXPECT_FALSE(scene.titan->StateMachine.IsIn<Attack>());
    EXPECT_FALSE(scene.titan->IsMovementLocked());
    EXPECT_TRUE(scene.world.log().Contains(LogLevel::Warning, "has no attacks"));
}
