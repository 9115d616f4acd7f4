/*
 * Checks clip loading, synthesis and mixing against numbers that can be worked out by hand. The
 * fixture gives a clip test its own folder, where it writes small sound files, loads them and
 * reads back lengths, samples and log messages. The mixer tests touch no files: they build
 * constant or rising clips in memory, start voices on a mixer and mix into zeroed buffers, so a
 * sample that stays zero means no sound was added there.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// A 16-bit PCM WAV file of the given samples.
void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int channels,
              int rate) {
    std::ofstream out(path, std::ios::binary);
    // Both helpers write a value's bytes just as memory holds them. WAV fields are little-endian,
    // so the header comes out right on a little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: 8 kHz stereo gives 8000 * 2 * 2 = 32000. The next field is the size of one
    // frame, 4 bytes here.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture don't find each other's
        // files.
        dir = std::filesystem::temp_directory_path() /
              ("korvane-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    testing::TestWorld world;
    std::filesystem::path dir;
};

TEST_F(AudioClipTest, AWavFileLoadsWithItsLengthAndSamples) {
    std::vector<int16_t> samples;
    for (int i = 0; i < 4000; ++i) { // 0.5 s of stereo at 8 kHz: left rising, right constant
        samples.push_back(static_cast<int16_t>(i * 8));
        samples.push_back(-16384);
    }
    WriteWav(dir / "step.wav", samples, 2, 8000);
    AudioClip* clip = AudioClip::Load("step", dir / "step.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "step");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->frames(), 4000);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // Samples are interleaved, so frame 1000 has its left sample at index 2000 and its right one
    // at 2001. The left one was written as 1000 * 8 = 8000, which reads back as about 0.244.
    EXPECT_NEAR(clip->data()->samples[2 * 1000], 8000 / 32768.0f, 1e-4f);
    EXPECT_NEAR(clip->data()->samples[2 * 1000 + 1], -0.5f, 1e-4f);
    // Loading also registers the clip under its name, so the lookup returns the same object and
    // not a second copy.
    EXPECT_EQ(Resources::Load<AudioClip>("step"), clip);
}

TEST_F(AudioClipTest, UnreadableFilesAreReportedAndLeaveTheClipAsItWas) {
    {
        // Each temporary stream closes at the end of its statement, so the bytes are written out
        // before the loads below read them.
        std::ofstream(dir / "fake.ogg", std::ios::binary) << "OggS but nothing a decoder could read";
        std::ofstream(dir / "text.wav", std::ios::binary) << "hello";
        std::ofstream(dir / "cut.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
    }
    AudioClip clip;
    clip.SetName("keeper");
    // This quarter-second tone is the content that must survive the failed loads.
    clip.SetTone(0.25f, 440);
    for (const char* file : {"fake.ogg", "text.wav", "cut.wav", "missing.wav"}) {
        // Without the clear, a message left by an earlier file could still be in the log.
        world.log().Clear();
        EXPECT_FALSE(clip.LoadFile(dir / file)) << file;
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, file)) << file;
        EXPECT_NEAR(clip.length(), 0.25f, 1e-4f);
    }
    // A failed load returns null and leaves nothing registered under the name.
    EXPECT_EQ(AudioClip::Load("none", dir / "missing.wav"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("none"), nullptr);
}

TEST_F(AudioClipTest, SynthesisedClipsHaveTheAskedLength) {
    AudioClip& tone = AudioClip::Tone("beep", 0.3f, 1000, 0.5f);
    EXPECT_NEAR(tone.length(), 0.3f, 1e-4f);
    float peak = 0;
    for (float s : tone.data()->samples)
        peak = std::max(peak, std::fabs(s));
    EXPECT_NEAR(peak, 0.5f, 1e-3f);
    AudioClip clipped;
    // 0.01 s at 1000 frames a second gives 10 frames. The generator's 3.0 lies outside the sample
    // range and is cut to 1.0.
    clipped.Synthesize(
        0.01f, [](float) { return 3.0f; }, 1000);
    EXPECT_EQ(clipped.frames(), 10);
    EXPECT_EQ(clipped.data()->samples[0], 1.0f);
    // A partial frame of a stereo buffer is dropped.
    clipped.SetSamples({0.1f, 0.2f, 0.3f}, 2, 100);
    EXPECT_EQ(clipped.frames(), 1);
    EXPECT_EQ(AudioClip().length(), 0.0f);
}

// A clip of constant value.
std::shared_ptr<AudioClipData> Flat(float value, int frames, int channels = 1, int rate = 100) {
    auto data = std::make_shared<AudioClipData>();
    data->channels = channels;
    data->frequency = rate;
    data->samples.assign(static_cast<size_t>(frames * channels), value);
    return data;
}

TEST(AudioMixerTest, OverlappingVoicesAddUpAndEndWithTheirClips) {
    AudioMixer mixer;
    mixer.Start({1, Flat(0.25f, 100), 0, 1.0f, 1.0f, false, false});
    // The fourth value is the volume: 0.5 at half volume adds 0.25, the same as the first voice.
    mixer.Start({2, Flat(0.5f, 50), 0, 0.5f, 1.0f, false, false});
    std::vector<float> out(200 * 2, 0.0f);
    mixer.Mix(out.data(), 200, 2, 100);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.25f); // left
    EXPECT_FLOAT_EQ(out[1], 0.25f + 0.25f); // mono reaches both channels
    // Frame 49 is the last one of the 50-frame clip. Frame 60 has only the first voice left, and
    // frame 150 lies past both ends.
    EXPECT_FLOAT_EQ(out[2 * 49], 0.5f);     // both still on
    EXPECT_FLOAT_EQ(out[2 * 60], 0.25f);    // the short one ended
    EXPECT_FLOAT_EQ(out[2 * 150], 0.0f);
    // Finished voices are dropped during the mix; no Stop call is needed.
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(AudioMixerTest, PitchAndSampleRateSetHowFastAClipIsRead) {
    // The 100 clip frames last 100 * outRate / (clipRate * pitch) output frames. The last case has
    // 100 * 100 / (200 * 2) = 25.
    struct Case {
        float pitch;
        int clipRate, outRate, expectFrames;
    } cases[] = {
        {1, 100, 100, 100}, {2, 100, 100, 50}, {0.5f, 100, 100, 200}, {1, 50, 100, 200}, {2, 200, 100, 25}};
    for (const Case& c : cases) {
        AudioMixer mixer;
        mixer.Start({1, Flat(1.0f, 100, 1, c.clipRate), 0, 1.0f, c.pitch, false, false});
        std::vector<float> out(1000, 0.0f);
        mixer.Mix(out.data(), 1000, 1, c.outRate);
        // The clip is 1.0 throughout, so counting samples above zero measures how long it sounds.
        // One frame either way is allowed at the end.
        int sounding = 0;
        for (float s : out)
            sounding += s > 0.0f ? 1 : 0;
        EXPECT_NEAR(sounding, c.expectFrames, 1) << c.pitch << " " << c.clipRate;
    }
}

TEST(AudioMixerTest, LoopsWrapPausesHoldAndStopsAreImmediate) {
    AudioMixer mixer;
    auto ramp = std::make_shared<AudioClipData>();
    ramp->frequency = 10;
    ramp->samples = {0.0f, 0.1f, 0.2f, 0.3f};
    // A start of 0.2 s at 10 frames a second is frame 2, so six output frames read frames 2, 3, 0,
    // 1, 2, 3.
    mixer.Start({7, ramp, 0.2, 1.0f, 1.0f, true, false}); // from the third frame
    std::vector<float> out(6, 0.0f);
    mixer.Mix(out.data(), 6, 1, 10);
    std::vector<float> expected{0.2f, 0.3f, 0.0f, 0.1f, 0.2f, 0.3f};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;

    // The last argument pauses the voice. It adds nothing to the mix while paused but stays
    // registered. Six frames from frame 2 have left it at 8 mod 4 = 0, whose sample is 0.0.
    mixer.Update(7, 1.0f, 1.0f, true, true);
    std::vector<float> quiet(4, 0.0f);
    mixer.Mix(quiet.data(), 4, 1, 10);
    EXPECT_EQ(quiet, std::vector<float>(4, 0.0f));
    EXPECT_TRUE(mixer.Has(7));
    mixer.Update(7, 1.0f, 1.0f, true, false);
    mixer.Mix(quiet.data(), 1, 1, 10);
    EXPECT_NEAR(quiet[0], 0.0f, 1e-6f); // resumed where it paused
    // The voice is gone at once, without another mix to clear it away.
    mixer.Stop(7);
    EXPECT_FALSE(mixer.Has(7));
}

} // namespace
} // namespace engine
