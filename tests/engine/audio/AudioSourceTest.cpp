/*
 * Runs audio sources against the world's clock and checks when sounds begin and end and what the
 * output device is told. The timing tests run once per device kind, with the same expected times
 * for each. The source tests install a device that plays nothing and writes each voice's last
 * known state into a map owned by the fixture. All of them share the one audio system, so a device
 * is installed in SetUp, before a test plays its first sound.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

#include "tests/support/AudioRecorder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace engine {
namespace {

using testing::AudioRecorder;
using testing::TestWorld;

// The devices whose timing must agree: the null device, and SDL's own silent driver through
// the real device code (skipped where SDL has no such driver).
struct DeviceKind {
    const char* name;
    // May return null when the driver can't be opened; SetUp then skips the test.
    std::function<std::unique_ptr<AudioDevice>()> make;
};

class AudioTimingTest : public ::testing::TestWithParam<DeviceKind> {
protected:
    void SetUp() override {
        auto device = GetParam().make();
        if (!device) GTEST_SKIP() << "no " << GetParam().name << " device here";
        // Members are built before SetUp runs, so the world already exists when its audio system
        // is handed this device. The system takes ownership.
        AudioSystem::Get().UseDevice(std::move(device));
    }
    TestWorld world;
};

TEST_P(AudioTimingTest, AClipPlaysForItsLengthAtTheSourcesPitch) {
    // Two seconds of clip last 2 / pitch seconds: 2 s at pitch 1, 1 s at pitch 2 and 4 s at pitch
    // 0.5.
    struct Case {
        float pitch, playsFor;
    } cases[] = {{1, 2}, {2, 1}, {0.5f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        AudioClip& clip = AudioClip::Silence("two seconds", 2.0f);
        GameObject& speaker = world.Create("Speaker");
        auto& source = speaker.AddComponent<AudioSource>();
        source.SetClip(&clip);
        source.SetPitch(c.pitch);
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        // Stopping 0.05 s short and then running the rest pins the end down from both sides. Pitch
        // 2 has run 0.95 s by now and its time reads 1.9 s, because time is the position in the
        // clip, not the time since Play.
        world.Seconds(c.playsFor - 0.05f);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_NEAR(source.time(), (c.playsFor - 0.05f) * c.pitch, 1e-3f);
        world.Seconds(0.05f);
        EXPECT_FALSE(source.isPlaying());
        Object::Destroy(speaker);
        // Gives the world a frame to finish with this speaker before the next case creates its
        // own.
        world.Frames(1);
    }
}

TEST_P(AudioTimingTest, APitchChangeWhilePlayingChangesThePaceFromThen) {
    AudioClip& clip = AudioClip::Silence("two seconds", 2.0f);
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(&clip);
    source.Play();
    world.Seconds(1.0f);
    // One second of the clip is left, which lasts half a second at double pitch. Applying the new
    // pitch to the second already played would end the clip right here.
    source.SetPitch(2.0f);
    world.Seconds(0.45f);
    EXPECT_TRUE(source.isPlaying());
    world.Seconds(0.05f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_P(AudioTimingTest, TwoOneShotsOverlap) {
    AudioClip& a = AudioClip::Tone("a", 1.0f, 440);
    AudioClip& b = AudioClip::Tone("b", 1.0f, 660);
    // Created before the first sound so that both plays are recorded.
    AudioRecorder recorder;
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    // One-shots take their clip as an argument; this source has no clip of its own.
    source.PlayOneShot(a);
    world.Seconds(0.5f);
    source.PlayOneShot(b, 0.5f);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 2);
    world.Seconds(0.45f);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 2);
    // Sound a runs from 0 to 1.0 s and b from 0.5 to 1.5 s. The checks fall at 0.95 s with both
    // on, at 1.05 s with only b, and at 1.55 s with neither.
    world.Seconds(0.1f);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 1); // a ended, b goes on
    // A one-shot alone is enough for the source to count as playing.
    EXPECT_TRUE(source.isPlaying());
    world.Seconds(0.5f);
    EXPECT_FALSE(source.isPlaying());
    ASSERT_EQ(recorder.clips(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(recorder.plays()[1].oneShot);
    EXPECT_FLOAT_EQ(recorder.plays()[1].volume, 0.5f);
    EXPECT_EQ(recorder.plays()[1].source, "Speaker");
}

// The game's playlist: each frame, when the music source has gone quiet, start the next clip.
class Playlist : public Component {
public:
    // Must hold at least one clip before the first Update, which indexes the list and takes a
    // remainder by its size.
    std::vector<AudioClip*> clips;
    size_t next = 0;
    // Not owned, and must be set before the first Update, which uses it unchecked.
    AudioSource* source = nullptr;
    void Update() override {
        // Asking every frame replaces any end-of-clip callback: the frame that first sees silence
        // starts the next clip.
        if (source->isPlaying()) return;
        source->SetClip(clips[next]);
        source->Play();
        next = (next + 1) % clips.size();
    }
};

TEST_P(AudioTimingTest, AMusicLoopPlaysItsClipsInOrderAndWraps) {
    AudioRecorder recorder;
    GameObject& hub = world.Create("Music");
    auto& source = hub.AddComponent<AudioSource>();
    source.SetTrack(AudioTrack::Music);
    auto& playlist = hub.AddComponent<Playlist>();
    playlist.source = &source;
    playlist.clips = {&AudioClip::Silence("first", 1.0f), &AudioClip::Silence("second", 0.5f),
                      &AudioClip::Silence("third", 2.0f)};
    // One round lasts 1 + 0.5 + 2 = 3.5 s. Counted from the first play, clips start at 0, 1, 1.5,
    // 3.5, 4.5, 5 and 7 s, which makes seven plays.
    world.Seconds(8.0f);
    EXPECT_EQ(recorder.clips(),
              (std::vector<std::string>{"first", "second", "third", "first", "second", "third", "first"}));
    // Each clip starts in the first frame that finds the previous one silent: with frames that
    // meet the clip's end exactly, no frame of silence lies between them.
    const auto& plays = recorder.plays();
    float lengths[] = {1.0f, 0.5f, 2.0f};
    for (size_t i = 1; i < plays.size(); ++i) {
        float gap = plays[i].time - plays[i - 1].time;
        // The gap before play i is the length of the clip before it, hence i - 1. Play 3 follows
        // the third clip, so its gap is 2 s.
        EXPECT_NEAR(gap, lengths[(i - 1) % 3], 1e-3f) << i;
        EXPECT_EQ(plays[i].track, AudioTrack::Music);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioTimingTest,
                         ::testing::Values(DeviceKind{"null",
                                                      [] { return std::make_unique<NullAudioDevice>(); }},
                                           DeviceKind{"sdl-dummy",
                                                      []() -> std::unique_ptr<AudioDevice> {
                                                          return SdlAudioDevice::Open("dummy");
                                                      }}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the hyphenated device name can't be used as it is.
                             // Comparing with a std::string compares the text, not the pointers.
                             return std::string(info.param.name == std::string("null") ? "Null" : "SdlDummy");
                         });

// Remembers what the system last told the device about each voice.
class RecordingDevice final : public AudioDevice {
public:
    struct State {
        float volume, pitch;
        bool loop, paused, playing;
        double start;
    };
    // Not owned: the map must outlive the device, which writes to it until the last call it gets.
    std::map<uint64_t, State>* voices;
    explicit RecordingDevice(std::map<uint64_t, State>* out) : voices(out) {}
    std::string_view name() const override { return "recording"; }
    // Overwrites any earlier entry with the same id and marks it as playing.
    void Start(const DeviceVoice& v) override {
        (*voices)[v.id] = {v.volume, v.pitch, v.loop, v.paused, true, v.startSeconds};
    }
    void Update(uint64_t id, float volume, float pitch, bool loop, bool paused) override {
        // Changes neither the playing flag nor the start position. An id not seen before would get
        // a new entry that is not playing.
        State& s = (*voices)[id];
        s.volume = volume;
        s.pitch = pitch;
        s.loop = loop;
        s.paused = paused;
    }
    // The entry stays in the map, so tests can still read what a stopped voice was last told.
    void Stop(uint64_t id) override { (*voices)[id].playing = false; }
    void StopAll() override {
        for (auto& [id, s] : *voices)
            s.playing = false;
    }
};

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { AudioSystem::Get().UseDevice(std::make_unique<RecordingDevice>(&voices)); }
    // Declared before the world: the world's shutdown still talks to the device.
    std::map<uint64_t, RecordingDevice::State> voices;
    TestWorld world;
    // Counts voices from the device's side. Tests compare it with the system's own voice count,
    // which would not reveal a Stop that never reached the device.
    int Playing() const {
        int n = 0;
        for (auto& [id, s] : voices)
            n += s.playing ? 1 : 0;
        return n;
    }
};

TEST_F(AudioSourceTest, VolumeIsTheSourceTimesItsTrackTimesTheMasterAndFollowsChanges) {
    AudioSystem& audio = AudioSystem::Get();
    auto& music = world.Create("Music").AddComponent<AudioSource>();
    music.SetTrack(AudioTrack::Music);
    music.SetClip(&AudioClip::Silence("song", 10));
    music.SetVolume(0.5f);
    audio.SetTrackVolume(AudioTrack::Music, 0.5f);
    audio.SetTrackVolume(AudioTrack::Effects, 0.1f);
    audio.SetMasterVolume(0.8f);
    music.Play();
    ASSERT_EQ(voices.size(), 1u);
    // References into a std::map stay valid as entries are added, so this one follows the voice
    // through the later updates.
    auto& state = voices.begin()->second;
    // 0.5 * 0.5 * 0.8 = 0.2. The effects track stands at 0.1, so using the wrong track would give
    // 0.04.
    EXPECT_FLOAT_EQ(state.volume, 0.5f * 0.5f * 0.8f);

    music.SetVolume(1.0f);
    music.SetPitch(1.5f);
    music.SetLoop(true);
    // The checks come after a frame, in which the changed settings reach the voice that is already
    // playing.
    world.Frames(1);
    EXPECT_FLOAT_EQ(state.volume, 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(state.pitch, 1.5f);
    EXPECT_TRUE(state.loop);
    audio.SetTrackMuted(AudioTrack::Music, true);
    world.Frames(1);
    EXPECT_FLOAT_EQ(state.volume, 0.0f);
    // The mute moves from the track to the source before the next frame, so the silence below
    // comes from the source alone.
    music.SetMute(true);
    audio.SetTrackMuted(AudioTrack::Music, false);
    world.Frames(1);
    EXPECT_FLOAT_EQ(state.volume, 0.0f);
    EXPECT_TRUE(music.isPlaying()); // muted sound still runs its time

    // Out-of-range settings are clamped, not refused: volume stops at 1 and a negative pitch
    // becomes 0.
    music.SetVolume(7);
    EXPECT_FLOAT_EQ(music.volume(), 1.0f);
    music.SetPitch(-2);
    EXPECT_FLOAT_EQ(music.pitch(), 0.0f);
}

TEST_F(AudioSourceTest, PlayRestartsTheClipAndStopEndsOneShotsToo) {
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(&AudioClip::Silence("clip", 1));
    AudioClip& shot = AudioClip::Silence("shot", 1);
    source.Play();
    world.Seconds(0.5f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
    source.PlayOneShot(shot);
    source.Play(); // the main clip restarts; the one-shot goes on
    // The source's time follows its main clip, so the restart shows here even though the one-shot
    // is still running.
    EXPECT_NEAR(source.time(), 0.0f, 1e-6f);
    // A restart that left the old main voice running would make this three.
    EXPECT_EQ(Playing(), 2);
    world.Seconds(0.25f);
    // Stop ends the main clip and the one-shot together, for the device as well as for the system.
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
}

TEST_F(AudioSourceTest, LoopingClipsWrapAndPausedClipsHoldTheirTime) {
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(&AudioClip::Silence("loop", 1));
    source.SetLoop(true);
    source.Play();
    // 2.5 s through a one-second clip is two full rounds and half of a third, so the time reads
    // 0.5.
    world.Seconds(2.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);

    source.Pause();
    EXPECT_TRUE(source.isPaused());
    // A paused source is not playing, so code that waits for silence must also ask isPaused to
    // tell a pause from an end.
    EXPECT_FALSE(source.isPlaying());
    world.Seconds(1.0f);
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
    source.UnPause();
    world.Seconds(0.25f);
    EXPECT_NEAR(source.time(), 0.75f, 1e-3f);

    // Leaving the loop lets the clip run out.
    source.SetLoop(false);
    // The clip stands at 0.75 s with 0.25 s to go, so 0.3 s takes it past the end.
    world.Seconds(0.3f);
    EXPECT_FALSE(source.isPlaying());

    source.Play();
    source.SetTime(0.9f);
    // The device interface takes a position only in Start, so the jump shows up as a voice started
    // at 0.9 s. The last map entry has the highest id, which is taken to be the newest voice. From
    // there 0.1 s is left.
    EXPECT_TRUE(voices.rbegin()->second.playing);
    EXPECT_NEAR(voices.rbegin()->second.start, 0.9, 1e-6);
    world.Seconds(0.15f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, RealTimeDrivesTheClockSoPausingTheGameDoesNotPauseSound) {
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(&AudioClip::Silence("clip", 1));
    source.Play();
    // Game time stands still from here, yet one real second still uses up the one-second clip.
    Time::SetTimeScale(0);
    world.Seconds(1.0f);
    EXPECT_FALSE(source.isPlaying());
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, DisabledOrDestroyedSourcesFallSilent) {
    GameObject& speaker = world.Create("Speaker");
    auto& source = speaker.AddComponent<AudioSource>();
    source.SetClip(&AudioClip::Silence("clip", 5));
    source.Play();
    // The voice must end right away; no frame runs before the checks.
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Playing(), 0);
    // Playing a disabled source is refused with a warning. It is not remembered for later.
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "cannot play while it is disabled"));

    // Play on enable, also when the object comes back.
    source.SetPlayOnAwake(true);
    source.SetEnabled(true);
    EXPECT_TRUE(source.isPlaying());
    // Deactivating the object silences the source as disabling it does, and activating it again
    // starts the clip through play-on-awake.
    speaker.SetActive(false);
    EXPECT_EQ(Playing(), 0);
    speaker.SetActive(true);
    EXPECT_TRUE(source.isPlaying());

    Object::Destroy(speaker);
    world.Frames(2);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);
    EXPECT_EQ(Playing(), 0);
}

TEST_F(AudioSourceTest, ASoundAtAPointPlaysWithoutASource) {
    AudioRecorder recorder;
    AudioClip& boom = AudioClip::Silence("boom", 0.5f);
    AudioSystem::Get().PlayClipAtPoint(boom, {1, 2, 3}, 0.7f);
    ASSERT_EQ(recorder.plays().size(), 1u);
    EXPECT_EQ(recorder.plays()[0].position, Vector3(1, 2, 3));
    // No source is involved, so the recorder notes an empty name.
    EXPECT_EQ(recorder.plays()[0].source, "");
    EXPECT_FLOAT_EQ(voices.begin()->second.volume, 0.7f);
    // Nobody holds this voice, so the system must drop it by itself when its half second is over.
    world.Seconds(0.5f);
    EXPECT_EQ(AudioSystem::Get().voiceCount(), 0);

    // A clip with no samples plays nothing.
    AudioClip empty;
    AudioSystem::Get().PlayClipAtPoint(empty, {}, 1);
    EXPECT_EQ(recorder.plays().size(), 1u);
}

} // namespace
} // namespace engine
