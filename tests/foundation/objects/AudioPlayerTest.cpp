/*
 * Checks that the audio player's music loop plays its clips in list order and begins again at the
 * first. Each case fills the list before the object wakes, then records which clips sound over a
 * stretch of simulated time.
 */
#include "foundation/objects/AudioPlayer.h"
#include "engine/core/Asset.h"
#include "tests/support/AudioRecorder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {
// Makes a 440 Hz tone and hands its ownership to Resources, so the caller only gets a reference.
AudioClip& Tone(const char* name, float seconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetTone(seconds, 440);
    return static_cast<AudioClip&>(Resources::Add(std::move(clip), name));
}
} // namespace

TEST(AudioPlayerTest, TheMusicListPlaysInOrderAndWraps) {
    struct Case {
        int clips;
        std::vector<std::string> expected;
    };
    const Case cases[] = {{1, {"m0", "m0", "m0"}}, {3, {"m0", "m1", "m2", "m0", "m1"}}};
    for (const Case& c : cases) {
        TestWorld world;
        GameObject& hub = world.Create("audio");
        hub.SetActive(false);
        auto& source = hub.AddComponent<AudioSource>();
        auto& player = hub.AddComponent<AudioPlayer>();
        player._musicSource = Ref<AudioSource>(&source);
        const char* names[] = {"m0", "m1", "m2"};
        for (int i = 0; i < c.clips; ++i)
            player._musicLoop._clips.emplace_back(&Tone(names[i], 0.5f));
        hub.SetActive(true);
        EXPECT_EQ(AudioPlayer::instance(), &player);

        engine::testing::AudioRecorder recorder;
        // Stops a quarter second before the last expected clip ends: for five clips that is 2.25
        // s, when the fifth has begun at 2.0 s and a sixth has not.
        world.Seconds(0.5f * static_cast<float>(c.expected.size()) - 0.25f);
        std::vector<std::string> played = recorder.clips();
        EXPECT_EQ(played, c.expected) << c.clips << " clips";
    }
}
