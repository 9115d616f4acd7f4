/*
 * Drives a simulated world in frames or physics steps and checks how a character catches, rides
 * and leaves rails. Some tests wait for the airborne probe to find a rail, which takes a character
 * in the air and more than 2 s of game time. Others set the state's Rail and enter Railed
 * directly, which skips the probe and its time limits. Results are read from the state machine,
 * from a trace of entered states and from the fields of the Railed state.
 */
#include "character/locomotion/Rail.h"
#include "character/locomotion/CharacterThirdPerson.h"
#include "engine/core/Time.h"
#include "tests/character/CharacterFixture.h"

#include <cmath>

using namespace engine;
using namespace Korvane;
using namespace Korvane::testing;

namespace {

using Railed = CharacterThirdPerson::RailedState;

// Adds the two ways into a ride: Flyer prepares a character that the probe can serve, Ride goes
// round the probe.
class RailTest : public CharacterTest {
protected:
    // A body-less character in the air (nothing moves it), past the 2 s in which no rail is
    // caught after the start of the game.
    CharacterThirdPerson& Flyer(const Vector3& position) {
        MainCamera();
        auto& c = Character(Vector3(0, 50, 0), false);
        c.transform().SetPosition(position);
        // The position is set before this wait of 25 frames, so a rail within reach of it can
        // already be caught when Flyer returns. Tests that must see the catch itself start 30 m to
        // the side.
        world.Seconds(2.5f, 0.1f);
        return c;
    }
    // Enters the rail as the probe does.
    void Ride(CharacterThirdPerson& c, Rail& rail) {
        // The rail has to be set first, because entering the state already settles the riding
        // direction; tests read direction() before any step has run.
        c.SRailed().Rail = Ref<Rail>(&rail);
        c.StateMachine.Enter<Railed>();
    }
};

// ---------------------------------------------------------------------------------
// The probe

TEST_F(RailTest, TheProbeRunsOnlyInTheAirEveryTwoTenthsOfCountdownAndIsReadInItsFrame) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    auto& c = Flyer(Vector3(30, 4.5f, 0));
    ASSERT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::AirborneState>());
    // Created once the character is airborne, so the trace starts empty and holds only what
    // happens from here on.
    StateTrace trace(c);

    // Wait for a frame that probed (the countdown starts again at 0.2), then bring the rail
    // into reach: with 0.1 s frames the countdown reads 0.1, then 0, and the third frame probes.
    for (int i = 0; i < 10 && c.SAirborne()._currentTriggerCheckDelay != 0.2f; ++i)
        world.Frames(1, 0.1f);
    // An exact comparison works because the countdown restarts at this very value and each frame
    // without a probe leaves it lower.
    ASSERT_EQ(c.SAirborne()._currentTriggerCheckDelay, 0.2f);
    c.transform().SetPosition(Vector3(0, 4.5f, 0));
    world.Frames(1, 0.1f);
    world.Frames(1, 0.1f);
    EXPECT_EQ(trace.Joined(), "") << "no probe while the countdown runs";
    world.Frames(1, 0.1f);
    EXPECT_EQ(trace.Joined(), "Railed") << "caught in the frame of the probe";
    EXPECT_EQ(c.SRailed().Rail.get(), &rail);
}

// The rail passes 0.5 m above the character, the same gap that is caught in the air elsewhere, and
// 3 s is past the lock at the start. Standing on the ground is what keeps the rail from being
// taken.
TEST_F(RailTest, AGroundedCharacterNeverCatchesARail) {
    Ground();
    StraightRail(Vector3(0, 1.5f, -10), Vector3(0, 1.5f, 10));
    MainCamera();
    auto& c = Character(Vector3(0, 1, 0), false);
    world.Seconds(3, 0.1f);
    EXPECT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::IdleState>());
}

TEST_F(RailTest, NoRailIsCaughtInTheFirstTwoSecondsOfTheGame) {
    StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    MainCamera();
    auto& c = Character(Vector3(0, 4.5f, 0), false);
    StateTrace trace(c);
    // Stops just short of the 2 s limit; the further 0.5 s is longer than two countdowns of 0.2 s,
    // so a probe must fall after the limit.
    while (Time::time() < 1.95f)
        world.Frames(1, 0.05f);
    EXPECT_EQ(trace.Joined(), "Airborne");
    world.Seconds(0.5f, 0.05f);
    EXPECT_EQ(trace.Joined(), "Airborne Railed");
}

TEST_F(RailTest, LeavingARailLocksEveryRailForTwoSeconds) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    auto& c = Flyer(Vector3(0, 4.5f, 0));
    // Three frames of 0.1 s cover a full countdown, so the rail is held by now wherever in the
    // countdown the wait ended.
    world.Frames(3, 0.1f);
    ASSERT_TRUE(c.StateMachine.IsIn<Railed>());
    ASSERT_EQ(c.SRailed().Rail.get(), &rail);

    c.Jump(); // allowed on a rail
    ASSERT_TRUE(c.StateMachine.IsIn<CharacterThirdPerson::JumpState>());
    const float left = c.SRailed().ExitTime;
    // No frame has run since the jump, so the stored exit time equals the current time exactly.
    EXPECT_EQ(left, Time::time());
    // The limit of 5 s ends the loop if the rail is never caught again, and the assertion below
    // then fails instead of the test hanging.
    while (!c.StateMachine.IsIn<Railed>() && Time::time() < left + 5)
        world.Frames(1, 0.05f);
    ASSERT_TRUE(c.StateMachine.IsIn<Railed>());
    // The first probe more than 2 s after the exit takes it (probes are ~0.25 s apart here).
    EXPECT_GT(Time::time() - left, 2.0f);
    // The lock of 2 s plus one probe interval of 0.25 s gives 2.25 s; the rest is a margin of two
    // frames.
    EXPECT_LE(Time::time() - left, 2.35f);
}

TEST_F(RailTest, OneProbeTakesAtMostTwoRailsAndTheLaterWins) {
    StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10), false, "A");
    StraightRail(Vector3(-10, 5, 0.5f), Vector3(10, 5, 0.5f), false, "B");
    StraightRail(Vector3(-10, 5.5f, -0.5f), Vector3(10, 5.5f, -0.5f), false, "C");
    // Starts out of reach so that the handler below is in place before the first catch.
    auto& c = Flyer(Vector3(30, 4.5f, 0));
    std::vector<std::string> taken;
    // Runs on each entry into Railed, including one from Railed itself, and reads the rail that
    // was just set.
    c.SRailed().OnSetupAction.Add([&] { taken.push_back(c.SRailed().Rail->gameObject().name()); });
    c.transform().SetPosition(Vector3(0, 4.5f, 0));
    world.Frames(4, 0.1f);
    ASSERT_EQ(taken.size(), 2u) << "the second entry's exit locks the third rail out";
    // Which two rails are taken, and in what order, is left open; the test asks only that they
    // differ and that the last one is kept.
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_EQ(c.SRailed().Rail->gameObject().name(), taken[1]);
    EXPECT_TRUE(c.StateMachine.IsIn<Railed>());
}

// ---------------------------------------------------------------------------------
// Riding

TEST_F(RailTest, TheEndOfAnOpenRailThrowsTheRiderOffAndAClosedRailHasNone) {
    const struct {
        const char* where;
        bool closed;
        Vector3 position;
        bool jumps;
    } cases[] = {
        {"open, at its end", false, {0, 4.5f, 10}, true},
        {"open, at its start", false, {0, 4.5f, -10}, true},
        {"open, in the middle", false, {0, 4.5f, 0}, false},
        {"closed, at its first knot", true, {0, 4.5f, -10}, false},
    };
    for (const auto& k : cases) {
        // A new scene for each case, so no rail, state or exit time carries over.
        CharacterScene scene;
        Rail& rail = scene.StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10), k.closed);
        scene.MainCamera();
        auto& c = scene.Character(k.position, false);
        scene.world.FixedSteps(1);
        // Direct entry matters here: only one step has run, so the probe would still refuse every
        // rail.
        c.SRailed().Rail = Ref<Rail>(&rail);
        c.StateMachine.Enter<Railed>();
        scene.world.FixedSteps(1);
        EXPECT_EQ(c.StateMachine.IsIn<CharacterThirdPerson::JumpState>(), k.jumps) << k.where;
        EXPECT_EQ(c.StateMachine.IsIn<Railed>(), !k.jumps) << k.where;
    }
}

// Between 20 and 110 degrees the factor falls from 1 to 0. At 65 degrees, halfway, it is 0.5, so
// with a Speed of 2 the forward link point lies 1 m ahead of the link point instead of 2 m.
TEST_F(RailTest, LookingAwayFromTheRailSlowsTheRideAndLookingBackTurnsItRound) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    rail.Speed = 2;
    auto& c = Flyer(Vector3(0, 4.5f, 0));
    GameObject& aim = world.Create("AimCore");
    c._aimCoreT = Ref<Transform>(&aim.transform());
    const struct {
        float lookAway; // degrees between the aim and the riding direction
        float factor;
        bool turnsRound;
    } cases[] = {{0, 1, false}, {20, 1, false}, {65, 0.5f, false}, {110, 0, true}, {150, 0, true}};
    for (const auto& k : cases) {
        aim.transform().SetEulerAngles(Vector3(0, k.lookAway, 0));
        c.transform().SetEulerAngles(Vector3::zero); // facing the rail's +Z: riding toward +Z
        // Enters again while still railed, which sets the direction anew. Without it the case of
        // 150 degrees would begin with the -1 left by the case of 110.
        Ride(c, rail);
        // Entry goes by the character's own facing and not by the aim: even with the aim 150
        // degrees away the ride starts toward +Z.
        ASSERT_EQ(c.SRailed().direction(), 1) << k.lookAway;
        world.FixedSteps(1);
        // A reference to the live state, so the reads after the second step see its new values.
        const Railed& r = c.SRailed();
        EXPECT_NEAR(r.Forward.z, 1, 1e-4f) << k.lookAway;
        EXPECT_NEAR((r.LinkPointForward - r.LinkPoint).Magnitude(), k.factor * rail.Speed, 1e-3f)
            << k.lookAway;
        // A turn past 90 degrees takes effect from the next step.
        EXPECT_EQ(r.direction(), k.turnsRound ? -1 : 1) << k.lookAway;
        world.FixedSteps(1);
        EXPECT_NEAR(r.Forward.z, k.turnsRound ? -1 : 1, 1e-4f) << k.lookAway;
    }
}

TEST_F(RailTest, FacingAwayWhenCatchingTheRailRidesItBackward) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    auto& c = Flyer(Vector3(0, 4.5f, 0));
    GameObject& aim = world.Create("AimCore");
    // The aim points along -Z as well, so the backward ride is not turned round again by the rule
    // on looking away.
    aim.transform().SetEulerAngles(Vector3(0, 180, 0));
    c._aimCoreT = Ref<Transform>(&aim.transform());
    // At 135 degrees the facing has a part of about -0.71 along the rail's +Z, and the negative
    // sign makes the ride run backward.
    c.transform().SetEulerAngles(Vector3(0, 135, 0));
    Ride(c, rail);
    EXPECT_EQ(c.SRailed().direction(), -1);
    world.FixedSteps(1);
    EXPECT_NEAR(c.SRailed().Forward.z, -1, 1e-4f);
}

TEST_F(RailTest, ARiderHangsUnderTheRailAndSlidesAlongItToTheEnd) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    MainCamera();
    auto& c = Character(Vector3(0.25f, 4.5f, -8), true);
    GameObject& aim = world.Create("AimCore");
    // The aim is left unrotated and looks along +Z, so the ride is neither slowed nor reversed.
    c._aimCoreT = Ref<Transform>(&aim.transform());
    world.FixedSteps(1);
    Ride(c, rail);
    int jumps = 0;
    c.SJump().OnSetupAction.Add([&] { ++jumps; });
    float lastZ = c.rigidbody()->position().z;
    // Stops at the first jump; the limit of 600 steps turns a rider who never arrives into a
    // failed check on the jump count.
    for (int step = 0; step < 600 && jumps == 0; ++step) {
        world.FixedSteps(1);
        Vector3 p = c.rigidbody()->position();
        EXPECT_GE(p.z, lastZ - 1e-4f) << "always forward along the rail";
        lastZ = p.z;
        // The first 26 steps are left out of the position checks to let the rider settle under the
        // rail.
        if (step > 25) {
            // Half a metre below the rail point, a quarter metre to the rider's right.
            EXPECT_NEAR(p.y, 4.5f, 0.2f) << step;
            EXPECT_NEAR(p.x, 0.25f, 0.1f) << step;
        }
    }
    EXPECT_EQ(jumps, 1) << "the open end throws the rider off";
    EXPECT_GT(c.rigidbody()->velocity().y, 0) << "a jump with the rail's pull blended in";
}

TEST_F(RailTest, TheRailShowsItsSparksAndFeedbackOnDemand) {
    Rail& rail = StraightRail(Vector3(0, 5, -10), Vector3(0, 5, 10));
    GameObject& sparks = world.Create("Sparks", &rail.transform());
    rail._connectionParticle = Ref<ParticleSystem>(&sparks.AddComponent<ParticleSystem>());
    // Hidden first, so that the active flag proves EnableParticles did something.
    sparks.SetActive(false);
    auto& feedback = world.Create("Connect").AddComponent<FeedbackPlayer>();
    rail._connectingPlayer = Ref<FeedbackPlayer>(&feedback);
    rail.EnableParticles();
    EXPECT_TRUE(sparks.activeSelf());
    rail.SetParticlesPosition(Vector3(1, 2, 3));
    EXPECT_EQ(sparks.transform().position(), Vector3(1, 2, 3));
    rail.DisableParticles();
    EXPECT_FALSE(sparks.activeSelf());
    // The feedback player is connected to the rail, yet none of the particle calls may start it.
    EXPECT_FALSE(feedback.isPlaying());
}

} // namespace
