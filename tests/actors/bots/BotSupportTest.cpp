// The bot's sounds (a hurt sound on every hit, step sounds held back by their cooldown) and
// its blood splats.
#include "actors/bots/BotAudio.h"
#include "actors/bots/BotBlooding.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "tests/actors/bots/BotFixture.h"
#include "tests/support/AudioRecorder.h"

namespace Korvane::Bots::testing {
namespace {

// Hurt sounds have no cooldown, so two hits in the same instant give two plays, whereas steps are
// limited by the time since the last one heard.
TEST_F(BotTest, HitsSoundEveryTimeAndASecondStepWithinHalfASecondIsSilent) {
    engine::testing::AudioRecorder recorder;
    GameObject& object = world.Create("Bot");
    object.SetActive(false);
    auto& health = object.AddComponent<BotHealth>();
    health.HP = 100;
    object.AddComponent<AudioSource>();
    auto& audio = object.AddComponent<BotAudio>();
    audio._health = Ref<BotHealth>(&health);
    audio._damageClips = {Ref<AudioClip>(&AudioClip::Tone("hurt", 0.1f, 300))};
    audio._stepClips = {Ref<AudioClip>(&AudioClip::Tone("step", 0.05f, 120))};
    object.SetActive(true);

    health.ApplyDamage(5);
    health.ApplyDamage(5);
    EXPECT_EQ(recorder.Count("hurt"), 2);

    audio.PlayStepClip(1);
    world.Seconds(0.4f);
    audio.PlayStepClip(1);
    EXPECT_EQ(recorder.Count("step"), 1) << "a cooldown of 1 lasts half a second";
    // 0.4 + 0.15 s is just past the half second, counted from the first step and not from the
    // silent one.
    world.Seconds(0.15f);
    audio.PlayStepClip(1);
    EXPECT_EQ(recorder.Count("step"), 2);

    object.SetActive(false);
    health.ApplyDamage(5);
    EXPECT_EQ(recorder.Count("hurt"), 2) << "a disabled bot's hits are silent";
}

TEST_F(BotTest, EveryHitPointLeavesASplatTurnedByTheNormalReadAsDegreesUntilTheBloodingIsGone) {
    // An empty template is enough, since splats are recognised by their object's name alone.
    Template::Register("Splat", [](GameObject&) {});
    auto splats = [] {
        std::vector<Transform*> all;
        World::Current().FindObjectsOfType(all);
        std::erase_if(all, [](Transform* t) { return t->gameObject().name() != "Splat"; });
        return all;
    };
    GameObject& object = world.Create("Bot");
    object.SetActive(false);
    auto& health = object.AddComponent<BotHealth>();
    auto& blood = object.AddComponent<BotBlooding>();
    blood._health = Ref<Health>(&health);
    blood._bloodSplat = Template::Find("Splat");
    object.SetActive(true);

    // An ordinary and a critical hit go in by separate calls, and each must leave its own splat.
    health.DamagePoint(Vector3(1, 2, 3), Vector3(0, 1, 0), nullptr);
    health.DamageCritPoint(Vector3(4, 0, 0), Vector3(1, 0, 0), nullptr);
    auto made = splats();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(VectorNear(made[0]->position(), Vector3(1, 2, 3)));
    // The normal (0, 1, 0) is used as Euler angles, so the splat turns one degree about y. The
    // tolerance of 0.01 degrees tells that from no turn at all.
    EXPECT_LT(Quaternion::Angle(made[0]->rotation(), Quaternion::Euler(0, 1, 0)), 0.01f)
        << "one degree, not the normal";
    EXPECT_TRUE(VectorNear(made[1]->position(), Vector3(4, 0, 0)));

    // Destroys the component only. The health lives on and can still report hits, so the count
    // stays at two only if the component has stopped listening; the splats already made remain.
    Object::Destroy(blood);
    world.Frames(1);
    health.DamagePoint(Vector3::zero, Vector3::up, nullptr);
    EXPECT_EQ(splats().size(), 2u);
}

} // namespace
} // namespace Korvane::Bots::testing
