// The bot's sounds: a hurt sound on every hit, step sounds held back by their cooldown.
#include "actors/bots/BotAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "tests/actors/bots/BotFixture.h"
#include "tests/support/AudioRecorder.h"

namespace Korvane::Bots::testing {
namespace {

// Drives BotAudio through a bare health component, with no bot brain, and counts plays by clip
// name.
TEST_F(BotTest, HitsSoundEveryTimeAndASecondStepWithinHalfASecondIsSilent) {
    engine::testing::AudioRecorder recorder;
    GameObject& object = world.Create("Bot");
    // Inactive until the health and both clip lists are set, so the component wakes with all it
    // needs.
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
    // Now 0.55 s after the first step. The silent attempt at 0.4 s must not have restarted the
    // cooldown, or this step would be held back until 0.9 s.
    world.Seconds(0.15f);
    audio.PlayStepClip(1);
    EXPECT_EQ(recorder.Count("step"), 2);

    // Only the object is switched off; the health still takes the damage, so the silence must come
    // from the audio.
    object.SetActive(false);
    health.ApplyDamage(5);
    EXPECT_EQ(recorder.Count("hurt"), 2) << "a disabled bot's hits are silent";
}

} // namespace
} // namespace Korvane::Bots::testing
