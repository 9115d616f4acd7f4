/*
 * Runs particle systems in a test world and checks how many particles live, which play state is
 * reported and when a stop is announced. The fixture builds an emitter with short fixed timings;
 * the tests adjust it, advance time through the world and read the counters. A stop is observed on
 * two channels: the stopped event, counted in the fixture, and a handler component on the same
 * object, which is called only when the stop action asks for it. Settings that matter on
 * activation have to be in place before the object becomes active.
 */
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class StopRecorder : public Component, public IParticleSystemStoppedHandler {
public:
    void OnParticleSystemStopped() override { ++calls; }
    int calls = 0;
};

class Particles : public ::testing::Test {
protected:
    // The object stays inactive while it is set up, so playOnAwake and the timings are in place
    // when SetActive(true) starts the system. With a rate of 10 and a lifetime of 0.5 s, about 5
    // particles are alive at a time.
    ParticleSystem& Make(bool playOnAwake = true) {
        GameObject& object = world.Create("Sparks");
        object.SetActive(false);
        auto& system = object.AddComponent<ParticleSystem>();
        system.main.playOnAwake = playOnAwake;
        system.main.startLifetime = 0.5f;
        system.main.duration = 1;
        system.emission.rateOverTime = 10;
        recorder = &object.AddComponent<StopRecorder>();
        system.stopped.Add([this](ParticleSystem&) { ++stoppedEvents; });
        object.SetActive(true);
        return system;
    }
    testing::TestWorld world;
    StopRecorder* recorder = nullptr;
    int stoppedEvents = 0;
};

TEST_F(Particles, EmitsAtItsRateOverTime) {
    ParticleSystem& system = Make();
    // A lifetime of 10 s outlasts the 2 s simulated here, so nothing dies and the count is the
    // plain sum of emission: 10 * 1.0 = 10, then 30 * 0.5 = 15 more, giving 25.
    system.main.startLifetime = 10;
    system.main.duration = 5;
    EXPECT_TRUE(system.isPlaying());
    world.Seconds(1.0f);
    EXPECT_EQ(system.particleCount(), 10);
    // Changing the rate while playing takes effect from then on.
    system.emission.rateOverTime = 30;
    world.Seconds(0.5f);
    EXPECT_EQ(system.particleCount(), 25);
    // Switching emission off stops new particles only; the 25 already there live on.
    system.emission.enabled = false;
    world.Seconds(0.5f);
    EXPECT_EQ(system.particleCount(), 25);
}

TEST_F(Particles, StopEndsEmissionAndCallsBackOnceTheLastParticleDied) {
    ParticleSystem& system = Make();
    system.main.stopAction = ParticleStopAction::Callback;
    // Looping means the system would go on emitting, so the end seen below comes from Stop().
    system.main.loop = true;
    world.Seconds(0.5f);
    ASSERT_GT(system.particleCount(), 0);
    system.Stop();
    EXPECT_FALSE(system.isEmitting());
    EXPECT_TRUE(system.isPlaying()) << "playing until the particles are gone";
    // A particle born just before Stop() lives 0.5 s. After 0.25 s some are still alive and no
    // event may fire; after 0.55 s in total all are gone.
    world.Seconds(0.25f);
    EXPECT_EQ(stoppedEvents, 0);
    world.Seconds(0.3f);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_TRUE(system.isStopped());
    EXPECT_EQ(stoppedEvents, 1);
    EXPECT_EQ(recorder->calls, 1);
    // More time in the stopped state must not raise the event a second time.
    world.Seconds(1.0f);
    EXPECT_EQ(stoppedEvents, 1);
}

TEST_F(Particles, ANonLoopingSystemStopsByItselfAfterItsDurationAndLifetime) {
    ParticleSystem& system = Make();
    system.main.loop = false;
    // Emission ends at 1.0 s, but the last particles live until about 1.5 s. So 1.2 s falls in the
    // gap with no event yet, and 1.6 s lies past the end.
    world.Seconds(1.2f);
    EXPECT_FALSE(system.isEmitting());
    EXPECT_EQ(stoppedEvents, 0);
    world.Seconds(0.4f);
    EXPECT_TRUE(system.isStopped());
    EXPECT_EQ(stoppedEvents, 1);
    // stopAction None: the handlers on the object are not called.
    EXPECT_EQ(recorder->calls, 0);
}

TEST_F(Particles, EmitAddsParticlesWithoutPlaying) {
    ParticleSystem& system = Make(false);
    EXPECT_TRUE(system.isStopped());
    system.Emit(7);
    EXPECT_EQ(system.particleCount(), 7);
    EXPECT_FALSE(system.isPlaying());
    // Emitted particles age and die after 0.5 s although the system is not playing.
    world.Seconds(0.6f);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_EQ(stoppedEvents, 0) << "a system that never played does not report a stop";
}

TEST_F(Particles, BurstsAndTheParticleCapCount) {
    ParticleSystem& system = Make(false);
    // With no steady rate the bursts are the only source, so the counts are exact.
    system.emission.rateOverTime = 0;
    system.emission.bursts = {{0.0f, 30}, {0.5f, 30}};
    // The second burst would make 30 + 30 = 60; the cap cuts it to 50. The 5 s lifetime keeps the
    // first burst alive until then.
    system.main.maxParticles = 50;
    system.main.startLifetime = 5;
    system.Play();
    world.Frames(1);
    EXPECT_EQ(system.particleCount(), 30);
    world.Seconds(0.5f);
    EXPECT_EQ(system.particleCount(), 50);
}

TEST_F(Particles, ClearingStopReportsAtOnce) {
    ParticleSystem& system = Make();
    world.Seconds(0.3f);
    // Unlike a plain Stop(), this does not wait for living particles, so the event has fired by
    // the time the call returns.
    system.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_TRUE(system.isStopped());
    EXPECT_EQ(stoppedEvents, 1);
}

TEST_F(Particles, ReactivationPlaysAgainAndDeactivationClearsSilently) {
    ParticleSystem& system = Make();
    world.Seconds(0.3f);
    system.gameObject().SetActive(false);
    EXPECT_EQ(system.particleCount(), 0);
    EXPECT_EQ(stoppedEvents, 0);
    // playOnAwake is on, so activation starts the system again just as the first one did.
    system.gameObject().SetActive(true);
    EXPECT_TRUE(system.isPlaying());
    world.Seconds(0.3f);
    EXPECT_GT(system.particleCount(), 0);
}

TEST_F(Particles, PausedSystemsHoldStillAndPlayResumes) {
    ParticleSystem& system = Make();
    world.Seconds(0.2f);
    system.Pause();
    int count = system.particleCount();
    float time = system.time();
    world.Seconds(1.0f);
    EXPECT_TRUE(system.isPaused());
    EXPECT_EQ(system.particleCount(), count);
    EXPECT_FLOAT_EQ(system.time(), time);
    system.Play();
    EXPECT_TRUE(system.isPlaying());
    // Had Play() restarted from zero, 0.2 s would only bring the time back to about its old value;
    // a larger one shows that it continued.
    world.Seconds(0.2f);
    EXPECT_GT(system.time(), time);
}

TEST_F(Particles, PlayAndStopReachChildSystems) {
    ParticleSystem& parent = Make(false);
    GameObject& child = world.Create("Child", &parent.transform());
    auto& inner = child.AddComponent<ParticleSystem>();
    inner.main.playOnAwake = false;
    parent.Play();
    EXPECT_TRUE(inner.isPlaying());
    // Passing false limits the stop to the parent; the default also reaches the children, even
    // when the parent has already been stopped.
    parent.Stop(false);
    EXPECT_TRUE(inner.isEmitting());
    parent.Stop();
    EXPECT_FALSE(inner.isEmitting());
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem& system = Make(false);
    system.main.simulationSpace = ParticleSimulationSpace::World;
    system.main.startSpeed = 0;
    system.main.startLifetime = 5;
    system.shape.shapeType = ParticleShape::Point;
    system.Emit(1);
    system.transform().SetPosition(Vector3(10, 0, 0));
    world.Frames(1);
    EXPECT_EQ(system.particles()[0].position, Vector3::zero);
    DynamicGeometry geometry;
    system.BuildGeometry(Quaternion::identity, geometry);
    ASSERT_EQ(geometry.vertices.size(), 4u);
    // The particle's quad is centred on x = 0 and its corner lies half a unit to the left. Had the
    // particle followed the emitter to x = 10, the corner would be near 9.5.
    EXPECT_NEAR(geometry.vertices[0].position.x, -0.5f, 1e-5f);
}

} // namespace
} // namespace engine
