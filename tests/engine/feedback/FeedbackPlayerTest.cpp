/*
 * Exercises the feedback player, which runs a list of entries such as shakes, sounds, particles
 * and pauses in the order they were added. The fixture supplies a world, an event recorder and a
 * player on an object named "Hit"; a test adds entries, calls Play and advances simulated time to
 * see what fires and when. Results are read from counting components, the recorders and the
 * objects changed. Shakes reach either a receiver component or the static CameraShakeChannel,
 * whose handlers must be removed before the locals they capture go out of scope.
 */
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/render/ParticleSystem.h"

#include "tests/support/AudioRecorder.h"
#include "tests/support/FeedbackRecorder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::AudioRecorder;
using testing::FeedbackRecorder;
using testing::TestWorld;

// Anything with Play and Stop will do as particles.
class FakeParticles : public Component {
public:
    // Counted apart because replaying stops what is still running before starting it again, so a
    // stop doesn't imply a call to the player's Stop.
    int plays = 0, stops = 0;
    void Play() { ++plays; }
    void Stop() { ++stops; }
};

// Keeps whole requests so a test can check amplitude, intensity, duration and position together.
// Stops are counted whatever their argument.
class ShakeReceiver : public Component, public ICameraShakeReceiver {
public:
    std::vector<CameraShakeRequest> shakes;
    int stops = 0;
    void Shake(const CameraShakeRequest& request) override { shakes.push_back(request); }
    void StopShake(int) override { ++stops; }
};

class FeedbackPlayerTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, and that order matters: the owner needs the world,
    // and the player needs the owner.
    TestWorld world;
    FeedbackRecorder recorder;
    GameObject& owner = world.Create("Hit");
    FeedbackPlayer& player = owner.AddComponent<FeedbackPlayer>();
};

TEST_F(FeedbackPlayerTest, AnInactiveEntryIsSkippedAndTheOthersPlay) {
    auto& particles = world.Create("Sparks").AddComponent<FakeParticles>();
    GameObject& marker = world.Create("Marker");
    marker.SetActive(false);

    // Labels appear after the colon in the recorded names. The order of the Add calls sets both
    // the play order and the index that entry() takes.
    player.Add<FeedbackCameraShake>().label = "kick";
    player.Add<FeedbackPause>(0.5f).label = "skippable";
    auto& sparks = player.Add<FeedbackParticles>();
    sparks.SetTarget(particles);
    auto& show = player.Add<FeedbackSetActive>();
    show.target = &marker;

    // As a fast death does: the pause is marked inactive, so everything plays at once.
    player.entry(1)->active = false;
    player.Play();
    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"CameraShake:kick", "Particles", "SetActive"}));
    EXPECT_EQ(particles.plays, 1);
    EXPECT_TRUE(marker.activeSelf());
    world.Seconds(0.3f); // the shake's length
    EXPECT_FALSE(player.isPlaying());

    // With the pause active the entries after it wait for it.
    marker.SetActive(false);
    // Clearing here drops the first play's events, which is why a single completion is expected at
    // the end although the player has run twice.
    recorder.Clear();
    player.entry(1)->active = true;
    player.Play();
    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"CameraShake:kick", "Pause:skippable"}));
    EXPECT_FALSE(marker.activeSelf());
    // At 0.45 s the 0.5 s pause still holds the particles and the marker; the next 0.05 s releases
    // both.
    world.Seconds(0.45f);
    EXPECT_EQ(particles.plays, 1);
    EXPECT_TRUE(player.isPlaying());
    world.Seconds(0.05f);
    EXPECT_EQ(particles.plays, 2);
    EXPECT_TRUE(marker.activeSelf());
    world.Frames(1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Completed, "Hit"), 1);
}

TEST_F(FeedbackPlayerTest, ResetRestoresAScaledObjectAndToggledObjects) {
    GameObject& body = world.Create("Body");
    body.transform().SetLocalScale({2, 2, 2});
    GameObject& flag = world.Create("Flag");
    auto& grow = player.Add<FeedbackScale>();
    grow.target = &body.transform();
    grow.curve = AnimationCurve::Linear(0, 1, 1, 1.5f); // ends 1.5 times bigger
    grow.seconds = 0.5f;
    auto& hide = player.Add<FeedbackSetActive>();
    hide.target = &flag;
    hide.mode = FeedbackSetActive::Mode::Deactivate;

    player.Play();
    // Halfway through the 0.5 s the curve reads 1.25. It multiplies the scale the object started
    // with, so 2 becomes 2.5.
    world.Seconds(0.25f);
    EXPECT_NEAR(body.transform().localScale().x, 2 * 1.25f, 1e-3f);
    world.Seconds(0.5f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_NEAR(body.transform().localScale().y, 3.0f, 1e-4f);
    EXPECT_FALSE(flag.activeSelf());

    // The run is already over here, so the player must still remember the original scale and
    // active state after finishing.
    player.Reset();
    EXPECT_EQ(body.transform().localScale(), Vector3(2, 2, 2));
    EXPECT_TRUE(flag.activeSelf());
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Reset), 1);

    // Reset in the middle stops the growth where it is and restores; nothing moves it after.
    player.Play();
    world.Seconds(0.2f);
    player.Reset();
    EXPECT_FALSE(player.isPlaying());
    world.Seconds(0.5f);
    EXPECT_EQ(body.transform().localScale(), Vector3(2, 2, 2));

    // Intensity widens the curve's swing around 1.
    player.Play(Vector3::zero, 2.0f);
    // At intensity 2 the curve's end swing of 0.5 becomes 1.0, so the factor is 2 and the scale
    // reaches 4. This relies on the reset above having brought the scale back to 2.
    world.Seconds(0.5f);
    EXPECT_NEAR(body.transform().localScale().z, 2 * 2.0f, 1e-4f);
}

TEST_F(FeedbackPlayerTest, IntensityScalesACameraShake) {
    auto& receiver = world.Create("Camera").AddComponent<ShakeReceiver>();
    auto& shake = player.Add<FeedbackCameraShake>();
    shake.amplitude = 0.4f;
    shake.frequency = 20;
    shake.seconds = 0.25f;
    shake.receiver = &receiver;
    // Intensity multiplies the amplitude of 0.4, so 1.5 gives 0.6. At intensity 0 a request is
    // still sent, with amplitude 0.
    struct Case {
        float intensity, amplitude;
    } cases[] = {{1, 0.4f}, {0.5f, 0.2f}, {1.5f, 0.6f}, {0, 0}};
    for (const Case& c : cases) {
        player.Play({1, 2, 3}, c.intensity);
        // Must be an ASSERT: calling back() on an empty vector is undefined.
        ASSERT_FALSE(receiver.shakes.empty());
        const CameraShakeRequest& got = receiver.shakes.back();
        EXPECT_FLOAT_EQ(got.amplitude, c.amplitude) << c.intensity;
        EXPECT_FLOAT_EQ(got.intensity, c.intensity);
        EXPECT_FLOAT_EQ(got.duration, 0.25f);
        EXPECT_EQ(got.position, Vector3(1, 2, 3));
    }
    // No time passes between the four plays, and the first finds nothing to stop.
    EXPECT_EQ(receiver.stops, 3); // each new play stopped the shake still running
    EXPECT_TRUE(player.isPlaying());
    world.Seconds(0.25f);
    EXPECT_FALSE(player.isPlaying());

    // Without a receiver the shake goes out on the channel; without intensity it stays as set.
    shake.receiver = nullptr;
    shake.useIntensity = false;
    std::vector<float> heard;
    auto connection =
        CameraShakeChannel::onShake().Add([&](const CameraShakeRequest& r) { heard.push_back(r.amplitude); });
    player.Play(Vector3::zero, 3.0f);
    // Removed straight after the play because the handler holds a reference to a local vector.
    CameraShakeChannel::onShake().Remove(connection);
    // Scaling by the intensity of 3 would have given 1.2.
    EXPECT_EQ(heard, std::vector<float>{0.4f});
}

TEST_F(FeedbackPlayerTest, SequencesRunOnDelaysAndStopEndsThem) {
    auto& particles = world.Create("Sparks").AddComponent<FakeParticles>();
    auto& early = player.Add<FeedbackParticles>();
    early.SetTarget(particles);
    // Long enough for the particles to be still running at both the restart and the stop below.
    early.seconds = 1.0f;
    auto& late = player.Add<FeedbackCameraShake>();
    late.delay = 0.3f;
    std::vector<float> heard;
    int stopsHeard = 0;
    auto shakes =
        CameraShakeChannel::onShake().Add([&](const CameraShakeRequest& r) { heard.push_back(r.amplitude); });
    auto stops = CameraShakeChannel::onStop().Add([&](int) { ++stopsHeard; });

    player.Play();
    EXPECT_EQ(particles.plays, 1);
    EXPECT_TRUE(heard.empty());
    // Brings the clock exactly to the late entry's delay, so its shake has just started when the
    // player is restarted.
    world.Seconds(0.3f);
    EXPECT_EQ(heard.size(), 1u);

    // Stop: the particles still running are stopped; a delayed entry never comes.
    player.Play();
    // Stops at 0.1 s, before the 0.3 s delay is up, so the shake of this run must not arrive even
    // after a long wait.
    world.Seconds(0.1f);
    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(particles.stops, 2); // by the restart, then by the stop
    world.Seconds(1.0f);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(stopsHeard, 1); // the first shake was still running at the restart

    // Scaled time stands still at time scale 0; unscaled players go on.
    player.Play();
    // The time scale is global state, so it is set back to 1 before the test ends; otherwise later
    // tests would run with frozen time.
    Time::SetTimeScale(0);
    world.Seconds(0.5f);
    EXPECT_EQ(heard.size(), 1u);
    // Changed in the middle of a run. The frozen 0.5 s didn't use up the delay, and 0.3 s of
    // unscaled time then brings the shake.
    player.timeMode = FeedbackTimeMode::Unscaled;
    world.Seconds(0.3f);
    EXPECT_EQ(heard.size(), 2u);
    Time::SetTimeScale(1);

    CameraShakeChannel::onShake().Remove(shakes);
    CameraShakeChannel::onStop().Remove(stops);
}

TEST_F(FeedbackPlayerTest, SoundsPlayAtThePositionWithTheIntensityAsVolume) {
    AudioRecorder audio;
    AudioClip& thud = AudioClip::Silence("thud", 0.4f);
    auto& sound = player.Add<FeedbackSound>();
    sound.clips = {&thud};
    // An equal minimum and maximum make the volume predictable: 0.8 times the intensity of 0.5
    // gives 0.4.
    sound.volumeMin = sound.volumeMax = 0.8f;
    // Shorter than the 0.4 s clip, so the clip decides when the sequence ends.
    player.Add<FeedbackPause>(0.1f);

    player.Play({4, 0, 2}, 0.5f);
    ASSERT_EQ(audio.plays().size(), 1u);
    EXPECT_EQ(audio.plays()[0].position, Vector3(4, 0, 2));
    EXPECT_FLOAT_EQ(audio.plays()[0].volume, 0.4f);
    // The sound runs the sequence past the pause.
    world.Seconds(0.35f);
    EXPECT_TRUE(player.isPlaying());
    world.Seconds(0.05f);
    EXPECT_FALSE(player.isPlaying());

    // Through a source: a one-shot on it, capped at full volume.
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    // Double pitch plays the 0.4 s clip in half the time, hence the duration of 0.2 checked below.
    source.SetPitch(2);
    sound.source = &source;
    // Uncapped, the volume would be 0.8 * 5 = 4.
    player.Play(Vector3::zero, 5.0f);
    ASSERT_EQ(audio.plays().size(), 2u);
    EXPECT_EQ(audio.plays()[1].source, "Speaker");
    EXPECT_FLOAT_EQ(audio.plays()[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(sound.duration(), 0.2f);

    // Several clips: each play picks one of them.
    AudioClip& crack = AudioClip::Silence("crack", 0.1f);
    sound.clips = {&thud, &crack};
    for (int i = 0; i < 20; ++i)
        player.Play();
    // Two thuds were recorded before the loop, so more than two means the loop picked it at least
    // once.
    EXPECT_GT(audio.Count("thud"), 2);
    EXPECT_GT(audio.Count("crack"), 0);
}

TEST_F(FeedbackPlayerTest, ADisabledPlayerIsSilentAndLostTargetsAreHarmless) {
    GameObject& sparks = world.Create("Sparks");
    auto& particles = sparks.AddComponent<FakeParticles>();
    auto& entry = player.Add<FeedbackParticles>();
    entry.SetTarget(particles);
    // Keeps the entry running until the player is disabled, so there is something to stop.
    entry.seconds = 1;
    entry.moveToPosition = true;
    player.Add<FeedbackScale>(); // no target

    player.Play({0, 5, 0}, 1);
    EXPECT_EQ(sparks.transform().position(), Vector3(0, 5, 0));
    player.SetEnabled(false);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(particles.stops, 1);
    // Ignored while disabled: the particles don't play again and no second Played event is
    // recorded.
    player.Play();
    EXPECT_EQ(particles.plays, 1);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 1);

    player.SetEnabled(true);
    Object::Destroy(sparks);
    // A frame passes so that the destruction takes effect; the entry then plays and resets with
    // its target gone.
    world.Frames(1);
    player.Play();
    world.Seconds(0.5f);
    player.Reset();
    // Losing a target doesn't remove the entry. Lookup goes by type, and asking for the base type
    // returns both entries.
    EXPECT_EQ(player.GetEntry<FeedbackParticles>(), &entry);
    EXPECT_NE(player.GetEntry<FeedbackScale>(), nullptr);
    EXPECT_EQ(player.GetEntry<FeedbackSound>(), nullptr);
    EXPECT_EQ(player.GetEntries<FeedbackEntry>().size(), 2u);
}

// Uses the same entry type with a real ParticleSystem, so starting, moving and stopping are
// checked on the engine component as well as on the counting one.
TEST_F(FeedbackPlayerTest, AParticleEntryDrivesTheEnginesParticleSystems) {
    GameObject& sparks = world.Create("Sparks");
    auto& system = sparks.AddComponent<ParticleSystem>();
    system.Stop(true, ParticleStopBehavior::StopEmittingAndClear); // it played on awake
    auto& entry = player.Add<FeedbackParticles>();
    entry.SetTarget(system);
    entry.seconds = 0.5f;
    entry.moveToPosition = true;
    EXPECT_FALSE(system.isPlaying());
    player.Play({2, 0, 2}, 1);
    EXPECT_TRUE(system.isEmitting());
    EXPECT_EQ(sparks.transform().position(), Vector3(2, 0, 2));
    player.Stop();
    EXPECT_FALSE(system.isEmitting());
}

} // namespace
} // namespace engine
