/*
 * Runs the components that turn damage, deaths, zone changes, footsteps and beam contacts into
 * feedback, decals, sounds and line visuals, and checks what comes out. A typical test adds the
 * component to an object that is switched off, fills in its references and then switches the
 * object on, so its wake and enable code already finds them. A recorder created before the
 * stimulus collects what is played, and clearing it separates one phase from the next. Delays are
 * checked by stepping the world to either side of the moment they end.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/pool/Pool.h"
#include "engine/render/Decal.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "health/DecalDamage.h"
#include "health/DecalPreProcessor.h"
#include "health/DespawnOnParticleStop.h"
#include "health/LaserBeamVisual.h"
#include "health/OnDamagedPlayer.h"
#include "health/OnDeathPlayer.h"
#include "health/OnTakeDamagePlayer.h"
#include "health/PlayOnEnterExitPlayzone.h"
#include "health/PlayOnKill.h"
#include "health/PlayOnResurrect.h"
#include "health/PlayOnStart.h"
#include "health/StepAudioPlayer.h"
#include "tests/health/DamageFixtures.h"
#include "tests/support/AudioRecorder.h"
#include "tests/support/FeedbackRecorder.h"
#include "world/zones/AvailableZoneDetector.h"

#include <functional>

namespace Korvane::testing {
namespace {

using engine::testing::AudioRecorder;
using engine::testing::FeedbackRecorder;

// A death sequence: a sound, a pause a fast death skips, a second sound and a tail.
FeedbackPlayer& DeathSequence(GameObject& object) {
    auto& player = object.AddComponent<FeedbackPlayer>();
    player.Add<FeedbackSound>().label = "scream";
    // Index 1, the entry the cases below mark as skippable. Its 1.0 s must stay shorter than the
    // 1.1 s step the test makes, or a full run would not reach the thud.
    player.Add<FeedbackPause>(1.0f).label = "slump";
    player.Add<FeedbackSound>().label = "thud";
    player.Add<FeedbackPause>(0.5f).label = "tail";
    return player;
}

// A fast death must start the sequence with the pause taken out, and the death event that comes
// after it must not start the sequence again: a restart would put a second scream into the
// entries. The ordinary death and the case with nothing skippable show the full order for
// comparison.
TEST(OnDeathPlayer, AFastDeathSkipsItsEntryAndTheDeathThatFollowsLeavesItPlaying) {
    struct Case {
        const char* name;
        // Index into the sequence; -1 matches no entry, so even a Kill then waits out the slump.
        int skippable;
        std::function<void(Health&)> kill;
        std::vector<std::string> atOnce;
        std::vector<std::string> afterAPause;
    };
    const Case cases[] = {
        {"Kill", 1, [](Health& h) { h.Kill(); }, {"Sound:scream", "Sound:thud", "Pause:tail"}, {}},
        {"KillNow", 1, [](Health& h) { h.KillNow(); }, {"Sound:scream", "Sound:thud", "Pause:tail"}, {}},
        {"ordinary death",
         1,
         [](Health& h) { h.ApplyDamage(500); },
         {"Sound:scream", "Pause:slump"},
         {"Sound:thud", "Pause:tail"}},
        {"Kill, nothing skippable",
         -1,
         [](Health& h) { h.Kill(); },
         {"Sound:scream", "Pause:slump"},
         {"Sound:thud", "Pause:tail"}},
    };
    for (const Case& c : cases) {
        TestWorld world;
        GameObject& body = world.Create("Body");
        Health& health = AddHealth(body, 100);
        GameObject& fx = world.Create("Fx");
        fx.SetActive(false);
        FeedbackPlayer& player = DeathSequence(fx);
        auto& listener = fx.AddComponent<OnDeathPlayer>();
        listener._health = Ref<Health>(&health);
        listener._player = Ref<FeedbackPlayer>(&player);
        listener._skipablePause = c.skippable;
        fx.SetActive(true);
        world.Frames(1);

        FeedbackRecorder recorder;
        c.kill(health);
        EXPECT_EQ(recorder.entries(), c.atOnce) << c.name;
        // Counted over the whole log because a fast death followed by a death has two chances to
        // write the line; one is allowed.
        int logged = 0;
        for (const LogLine& line : world.log().Lines())
            logged += line.level == LogLevel::Info && line.text == "OnDeathPlayer" ? 1 : 0;
        EXPECT_EQ(logged, 1) << c.name;
        recorder.Clear();
        // Outlasts the 1.0 s slump by 0.1 s: a full run reaches the thud and enters the tail,
        // while a skipped run just lets its 0.5 s tail end.
        world.Seconds(1.1f);
        EXPECT_EQ(recorder.entries(), c.afterAPause) << c.name;
        EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 0) << "played once: " << c.name;
    }
}

// Each listener is raised once while enabled and once with its component disabled. The second
// count tells whether disabling it cuts it off from the event.
TEST(FeedbackListeners, EachPlaysOnItsEventForItsOwnLifetime) {
    struct Case {
        const char* name;
        std::function<void(GameObject&, Health&, FeedbackPlayer&)> add;
        std::function<void(Health&)> raise;
        // True just for OnDamagedPlayer, which goes on playing after SetEnabled(false);
        // OnTakeDamagePlayer hears the same hit and falls silent.
        bool playsWhileDisabled;
    };
    auto hit = [](Health& h) { h.ApplyDamage(10); };
    const Case cases[] = {
        {"OnDamagedPlayer",
         [](GameObject& o, Health& h, FeedbackPlayer& p) {
             auto& l = o.AddComponent<OnDamagedPlayer>();
             l._health = Ref<Health>(&h);
             l._player = Ref<FeedbackPlayer>(&p);
         },
         hit, true},
        {"OnTakeDamagePlayer",
         [](GameObject& o, Health& h, FeedbackPlayer& p) {
             auto& l = o.AddComponent<OnTakeDamagePlayer>();
             l._health = Ref<Health>(&h);
             l._player = Ref<FeedbackPlayer>(&p);
         },
         hit, false},
        {"PlayOnKill",
         [](GameObject& o, Health& h, FeedbackPlayer& p) {
             auto& l = o.AddComponent<PlayOnKill>();
             l._health = Ref<Health>(&h);
             l._player = Ref<FeedbackPlayer>(&p);
         },
         [](Health& h) {
             // The raise runs twice on the same body and the first run leaves it dead, so it has
             // to be revived before it can be killed again.
             h.ResetHP();
             h.KillNow();
         },
         false},
        {"PlayOnResurrect",
         [](GameObject& o, Health& h, FeedbackPlayer& p) {
             // Its raise is a bare ResetHP on a body that was never killed, so the event does not
             // depend on a death having come first.
             auto& l = o.AddComponent<PlayOnResurrect>();
             l._health = Ref<Health>(&h);
             l._player = Ref<FeedbackPlayer>(&p);
         },
         [](Health& h) { h.ResetHP(); }, false},
    };
    for (const Case& c : cases) {
        TestWorld world;
        Health& health = AddHealth(world.Create("Body"), 100);
        auto& player = world.Create("Fx").AddComponent<FeedbackPlayer>();
        GameObject& listener = world.Create("Listener");
        listener.SetActive(false);
        c.add(listener, health, player);
        listener.SetActive(true);
        FeedbackRecorder recorder;
        c.raise(health);
        EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 1) << c.name;
        // The listener is the last component its add function put on the object; a case that added
        // something after it would have the wrong one disabled here. The object itself stays
        // active.
        listener.components().back()->SetEnabled(false);
        recorder.Clear();
        c.raise(health);
        EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), c.playsWhileDisabled ? 1 : 0) << c.name;
    }
}

TEST(FeedbackListeners, LeavingThePlayAreaPlaysAndComingBackResets) {
    TestWorld world;
    GameObject& body = world.Create("Body");
    auto& detector = body.AddComponent<AvailableZoneDetector>();
    auto& player = world.Create("Fx").AddComponent<FeedbackPlayer>();
    GameObject& object = world.Create("Listener");
    object.SetActive(false);
    auto& listener = object.AddComponent<PlayOnEnterExitPlayzone>();
    listener._zoneDetector = Ref<AvailableZoneDetector>(&detector);
    listener._player = Ref<FeedbackPlayer>(&player);
    object.SetActive(true);

    FeedbackRecorder recorder;
    detector.SetControlZonesCount(1);
    detector.SetControlZonesCount(0);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Reset), 1);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 1);
    listener.SetEnabled(false);
    recorder.Clear();
    detector.SetControlZonesCount(1);
    detector.SetControlZonesCount(0);
    EXPECT_TRUE(recorder.events().empty());
}

// The first frame runs the start and the next two are the wait, so nothing has played after
// Frames(2) and the third frame brings the single play.
TEST(FeedbackListeners, PlayOnStartPlaysTwoFramesAfterItsStart) {
    TestWorld world;
    GameObject& object = world.Create("Intro");
    object.SetActive(false);
    auto& player = object.AddComponent<FeedbackPlayer>();
    object.AddComponent<PlayOnStart>()._player = Ref<FeedbackPlayer>(&player);
    object.SetActive(true);
    EXPECT_TRUE(player.initialized()) << "made ready when it wakes";
    FeedbackRecorder recorder;
    world.Frames(2); // starts in the first
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 0);
    world.Frames(1);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 1);
}

// A body with a bone and a mesh below it, and a DecalDamage on a separate object that reaches them
// through its references. The component is handed the addresses of the two templates, so they have
// to live as long as the hits go on.
class Decals : public ::testing::Test {
protected:
    TestWorld world;
    Template bodyDecal{"BodyDecal", [](GameObject& root) { root.AddComponent<Decal>(); }};
    Template worldDecal{"WorldDecal", [](GameObject& root) { root.AddComponent<Decal>(); }};
    Health* health = nullptr;
    DecalDamage* decals = nullptr;
    Transform* bone = nullptr;
    GameObject* mesh = nullptr;
    FeedbackPlayer* hitPlayer = nullptr;
    FeedbackPlayer* critPlayer = nullptr;

    void SetUp() override {
        GameObject& body = world.Create("Body");
        health = &AddHealth(body, 100000);
        bone = &world.Create("Bone", &body.transform()).transform();
        bone->SetPosition(Vector3(0, 1, 0));
        mesh = &world.Create("Mesh", &body.transform());
        hitPlayer = &world.Create("Hit").AddComponent<FeedbackPlayer>();
        critPlayer = &world.Create("Crit").AddComponent<FeedbackPlayer>();
        GameObject& object = world.Create("Decals");
        object.SetActive(false);
        decals = &object.AddComponent<DecalDamage>();
        decals->_health = Ref<Health>(health);
        decals->_bodyDecalTemplate = &bodyDecal;
        decals->_decalTemplate = &worldDecal;
        decals->_rendererGO = Ref<GameObject>(mesh);
        decals->_hitPlayer = Ref<FeedbackPlayer>(hitPlayer);
        decals->_critHitPlayer = Ref<FeedbackPlayer>(critPlayer);
        object.SetActive(true);
    }
    // Tells the two kinds of decal apart by object name, so it relies on copies carrying the name
    // their Template was given.
    std::vector<Decal*> Placed(std::string_view name) {
        std::vector<Decal*> all, named;
        world.world().FindObjectsOfType(all);
        for (Decal* decal : all)
            if (decal->gameObject().name() == name) named.push_back(decal);
        return named;
    }
};

TEST_F(Decals, EveryHitSticksADecalToTheBoneAndSeventyPercentLeaveOneOnTheWorld) {
    const int hits = 200;
    // Takes the generator's state before the hits, so the loop below draws the very numbers the
    // hits will draw. This works as long as a hit takes exactly one Value and nothing else draws
    // in between; a second draw per hit would put the replay out of step.
    RandomSource replay = Random::State();
    int expected = 0;
    for (int i = 0; i < hits; ++i)
        expected += replay.Value() < 0.7f ? 1 : 0;
    for (int i = 0; i < hits; ++i)
        health->DamagePoint(Vector3(0.1f, 1.2f, 0), Vector3::back, bone);

    EXPECT_EQ(static_cast<int>(Placed("WorldDecal").size()), expected);
    // Guards the replay itself: 0.7 of 200 is 140, and the tolerance of 0.08 allows 124 to 156.
    EXPECT_NEAR(static_cast<float>(expected) / hits, 0.7f, 0.08f);
    std::vector<Decal*> stuck = Placed("BodyDecal");
    ASSERT_EQ(stuck.size(), static_cast<size_t>(hits));
    EXPECT_EQ(stuck[0]->transform().parent(), bone) << "follows the bone";
    EXPECT_TRUE(VectorNear(stuck[0]->transform().position(), Vector3(0.1f, 1.2f, 0)));
    EXPECT_EQ(stuck[0]->projectionTarget(), mesh);
    // No parent: a mark on the world has to stay where it is when the body moves on.
    EXPECT_EQ(Placed("WorldDecal")[0]->transform().parent(), nullptr);
}

TEST_F(Decals, AWeakSpotHitPlaysOnlyTheCriticalFeedbackAndWithoutOneStillLeavesDecals) {
    FeedbackRecorder recorder;
    health->DamageCritPoint(Vector3(0, 1, 0), Vector3::back, bone);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played, "Crit"), 1);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played, "Hit"), 0);
    EXPECT_FLOAT_EQ(recorder.events()[0].intensity, 1);

    // With no critical player set the hit plays nothing at all; it does not fall back to the
    // ordinary hit player.
    decals->_critHitPlayer = nullptr;
    recorder.Clear();
    health->DamageCritPoint(Vector3(0, 1, 0), Vector3::back, bone);
    EXPECT_EQ(recorder.Count(FeedbackEventKind::Played), 0);
    EXPECT_EQ(Placed("BodyDecal").size(), 2u);
}

TEST(DecalPreProcessor, EachDecalGetsItsOwnSurfaceDistance) {
    TestWorld world;
    const Template prefab("Decal", [](GameObject& root) {
        root.AddComponent<Decal>();
        root.AddComponent<DecalPreProcessor>();
    });
    std::vector<float> distances;
    for (int i = 0; i < 50; ++i)
        distances.push_back(world.world().Instantiate(prefab).GetComponent<Decal>()->surfaceDistance());
    for (float d : distances) {
        EXPECT_GE(d, DecalPreProcessor::kMinSurfaceDistance);
        EXPECT_LE(d, DecalPreProcessor::kMaxSurfaceDistance);
    }
    // Equal extremes would mean that all 50 copies share one distance, as they would if it were
    // drawn once for the template.
    EXPECT_NE(*std::min_element(distances.begin(), distances.end()),
              *std::max_element(distances.begin(), distances.end()));
}

// The last particle can be born at 0.2 s and lives 0.2 s, so the effect is over at about 0.4 s.
// The checks fall at 0.3 s, when emission has ended but particles remain, and at 0.6 s. A looping
// system would never get there.
TEST(DespawnOnParticleStop, APooledEffectGoesBackWhenItsParticlesStop) {
    TestWorld world;
    const Template prefab("Sparks", [](GameObject& root) {
        auto& system = root.AddComponent<ParticleSystem>();
        system.main.duration = 0.2f;
        system.main.loop = false;
        system.main.startLifetime = MinMax(0.2f);
        root.AddComponent<DespawnOnParticleStop>();
    });
    GameObject& copy = Pool::Spawn(prefab, Vector3::zero, Quaternion::identity);
    world.Seconds(0.3f);
    EXPECT_TRUE(Pool::IsSpawned(copy));
    world.Seconds(0.3f);
    EXPECT_FALSE(Pool::IsSpawned(copy));
}

TEST(StepAudioPlayer, AtMostOneStepEveryHalfSecond) {
    struct Case {
        float gap;
        int sounds;
    };
    for (const Case& c : {Case{0.3f, 1}, Case{0.6f, 2}}) {
        TestWorld world;
        AudioRecorder recorder;
        GameObject& feet = world.Create("Feet");
        feet.SetActive(false);
        feet.AddComponent<AudioSource>();
        auto& steps = feet.AddComponent<StepAudioPlayer>();
        // The clip lasts 0.1 s and is over before either second Play, so a dropped step comes from
        // the half-second limit and not from a sound still running.
        steps._stepSound = {Ref<AudioClip>(&AudioClip::Silence("step", 0.1f))};
        feet.SetActive(true);
        world.Frames(1);
        steps.Play();
        world.Seconds(c.gap);
        steps.Play();
        EXPECT_EQ(recorder.Count("step"), c.sounds) << c.gap;
    }
}

class Beam : public PhysicsTest {
protected:
    LaserBeamVisual* beam = nullptr;
    LineRenderer* line = nullptr;
    ParticleSystem* glow = nullptr;
    ParticleSystem* sparks = nullptr;

    void SetUp() override {
        // Centred at z = 5 and 1 deep, so its near face, where the beam must end, is at 4.5.
        StaticBox("Wall", Vector3(0, 0, 5), Vector3(4, 4, 1));
        GameObject& object = Object("Beam", Vector3::zero);
        object.SetActive(false);
        line = &object.AddComponent<LineRenderer>();
        beam = &object.AddComponent<LaserBeamVisual>();
        beam->Laser = Ref<LineRenderer>(line);
        beam->MaxLength = 20;
        // Set on the template: a child's own enable would clear a play made by the beam's.
        glow = &Object("Glow", Vector3::zero).AddComponent<ParticleSystem>();
        glow->main.playOnAwake = false;
        beam->Effects = {Ref<ParticleSystem>(glow)};
        GameObject& hit = Object("HitEffect", Vector3::zero);
        sparks = &hit.AddComponent<ParticleSystem>();
        beam->HitEffect = Ref<GameObject>(&hit);
        object.SetActive(true);
        world.Frames(1);
    }
    // Switching the object off and on is what makes the beam measure again; frames alone leave it
    // as it was.
    void Reenable() {
        beam->gameObject().SetActive(false);
        beam->gameObject().SetActive(true);
    }
};

// The texture scale trails by one enable: the first uses the starting length of 1, and the second
// uses the 4.5 measured by the first, although the beam is by then 20 long.
TEST_F(Beam, PlacedOnEachEnableAtWhatItHitsOrAtItsFullLength) {
    EXPECT_TRUE(VectorNear(line->GetPosition(1), Vector3(0, 0, 4.5f)));
    EXPECT_TRUE(glow->isPlaying());
    EXPECT_NEAR(beam->Length.x, 4.5f, 1e-3f);
    EXPECT_NEAR(line->material()->GetTextureScale("_MainTex").x, 1, 1e-5f) << "the defaults the first time";

    // A half turn about y points the beam along -z, away from the wall, where it meets nothing
    // within its 20 units.
    beam->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    world.Frames(1);
    EXPECT_TRUE(VectorNear(line->GetPosition(1), Vector3(0, 0, 4.5f))) << "not updated while enabled";
    // Started by hand so that the miss has an emission to stop.
    sparks->Play();
    Reenable();
    EXPECT_TRUE(VectorNear(line->GetPosition(1), Vector3(0, 0, -20)));
    EXPECT_TRUE(VectorNear(sparks->transform().position(), Vector3(0, 0, -20)));
    EXPECT_FALSE(sparks->isEmitting()) << "a beam pointing at nothing stops its hit particles";
    EXPECT_NEAR(line->material()->GetTextureScale("_MainTex").x, 4.5f, 1e-3f)
        << "the previous enable's length";

    beam->DisablePrepare();
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(glow->isEmitting());
}

} // namespace
} // namespace Korvane::testing
