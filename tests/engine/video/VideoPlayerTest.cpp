/*
 * Checks how numbered image frames on disk become a clip and how a player picks and shows one of
 * them as time passes. The tests write small clip folders, load them, attach a player that draws
 * into a render texture, and advance simulated time in exact steps. They then compare the player's
 * frame number with the colour of a texture pixel, so a wrong count and a wrong picture are both
 * caught. The frame due is the elapsed clip time multiplied by the frame rate and rounded down.
 * The last test feeds in damaged folders and expects a logged reason for each.
 */
#include "engine/video/VideoPlayer.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoClip.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using testing::TestWorld;

// Frame i is a flat colour with red = 20 * i, so a pixel tells which frame is shown.
Color32 FrameColor(int i) {
    // The value has to fit in one byte: frame 9 gives 180 and frame 12 gives 240, but frame 13
    // would wrap from 260 to 4. Tests that need distinct colours have to stay below that.
    return Color32(static_cast<uint8_t>(20 * i), 0, 255, 255);
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so different tests do not share a folder. Whatever
        // an aborted earlier run left there is removed before the folder is made again.
        root =
            std::filesystem::temp_directory_path() /
            ("korvane-video-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // A clip folder of `count` 4 x 2 frames numbered from `first` with `digits` digits.
    std::filesystem::path WriteClip(const std::string& name, int count, float rate, int first = 1,
                                    int digits = 4) {
        std::filesystem::path folder = root / name;
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a clip is loaded from the folder.
        std::ofstream(folder / "clip.json") << "{\"frameRate\": " << rate << "}";
        for (int i = 0; i < count; ++i) {
            std::string number = std::to_string(first + i);
            // Pads with leading zeros: with 4 digits, 1 becomes 0001 and 10 becomes 0010. The
            // lower bound of 0 matters when the number is longer than the requested digits, since
            // a negative difference would turn into a huge unsigned count.
            number.insert(0, static_cast<size_t>(std::max(0, digits - static_cast<int>(number.size()))), '0');
            EXPECT_TRUE(WritePng(folder / (number + ".png"), 4, 2, std::vector<Color32>(8, FrameColor(i))));
        }
        return folder;
    }

    VideoPlayer& MakePlayer(VideoClip* clip, int textureWidth = 4, int textureHeight = 2) {
        auto& player = world.Create("Screen").AddComponent<VideoPlayer>();
        player.SetClip(clip);
        // The fixture holds just one texture, and each call replaces it. Shown therefore reads the
        // target of the player made last.
        texture = RenderTexture::Create(textureWidth, textureHeight);
        player.SetTargetTexture(texture);
        return player;
    }
    // One pixel is enough because the generated frames have a single colour throughout.
    Color32 Shown() const { return texture->GetPixel(0, 0); }

    TestWorld world;
    std::filesystem::path root;
    std::shared_ptr<RenderTexture> texture;
};

TEST_F(VideoTest, ALoopingClipReportsItsEndEachSecondAndStartsOver) {
    VideoClip* clip = VideoClip::Load("intro", WriteClip("intro", 10, 10));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameCount(), 10);
    EXPECT_DOUBLE_EQ(clip->length(), 1.0);
    VideoPlayer& player = MakePlayer(clip);
    player.isLooping = true;
    std::vector<float> ends;
    player.loopPointReached.Add([&](VideoPlayer&) { ends.push_back(Time::realtimeSinceStartup()); });

    player.Play();
    EXPECT_EQ(player.frame(), 0);
    EXPECT_EQ(Shown(), FrameColor(0));
    // 0.35 s at 10 frames per second is 3.5 frames, so frame 3 is showing. After another 0.6 s it
    // is 9.5, still the last frame, and no end has been reported yet.
    world.Seconds(0.35f);
    EXPECT_EQ(player.frame(), 3);
    EXPECT_EQ(Shown(), FrameColor(3));
    world.Seconds(0.6f);
    EXPECT_EQ(player.frame(), 9);
    EXPECT_TRUE(ends.empty());
    // Exactly 1.0 s is past the last frame. The end is reported and the clip is back on frame 0
    // within the same step, still playing.
    world.Seconds(0.05f);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_NEAR(ends[0], 1.0f, 1e-4f);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.frame(), 0);
    EXPECT_EQ(Shown(), FrameColor(0));
    world.Seconds(1.0f);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[1], 2.0f, 1e-4f);
}

TEST_F(VideoTest, AClipThatDoesNotLoopStopsOnItsLastFrame) {
    // Numbered from 0 with a single digit, so file names may start at 0 as well as 1 and need no
    // padding.
    VideoPlayer& player = MakePlayer(VideoClip::Load("once", WriteClip("once", 10, 10, 0, 1)));
    int ends = 0;
    player.loopPointReached.Add([&](VideoPlayer&) { ++ends; });
    // At double speed the 10 frames take 0.5 s instead of 1 s, so the next step lands exactly on
    // the end.
    player.SetPlaybackSpeed(2);
    player.Play();
    world.Seconds(0.5f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.frame(), 9);
    EXPECT_EQ(Shown(), FrameColor(9));
    // A stopped player does not report its end again, however long it stays on the last frame.
    world.Seconds(1.0f);
    EXPECT_EQ(ends, 1);

    // Playing again after the end starts over.
    player.Play();
    EXPECT_EQ(player.frame(), 0);
    // 0.25 s at double speed is 0.5 s of clip time, which is frame 5.
    world.Seconds(0.25f);
    EXPECT_EQ(player.frame(), 5);
}

TEST_F(VideoTest, PauseKeepsItsFrameAndPlayGoesOnFromThere) {
    VideoPlayer& player = MakePlayer(VideoClip::Load("intro", WriteClip("intro", 10, 10)));
    player.Play();
    world.Seconds(0.35f);
    player.Pause();
    EXPECT_TRUE(player.isPaused());
    world.Seconds(1.0f);
    EXPECT_EQ(player.frame(), 3);
    EXPECT_EQ(Shown(), FrameColor(3));
    EXPECT_NEAR(player.time(), 0.35, 1e-4);
    // Playing goes on from the kept 0.35 s, and the second spent paused is not made up. Another
    // 0.3 s gives 0.65 s, which is frame 6.
    player.Play();
    world.Seconds(0.3f);
    EXPECT_EQ(player.frame(), 6);

    // A speed of 0 holds the frame while playing; the game's time scale does not matter in
    // real-time mode, and stops a scaled-time player.
    player.SetPlaybackSpeed(0);
    world.Seconds(0.5f);
    EXPECT_EQ(player.frame(), 6);
    player.SetPlaybackSpeed(1);
    // The clip stands at 0.65 s. With the game's time stopped, a real-time player still reaches
    // 0.75 s and frame 7, but after the switch to scaled time the same wait adds nothing.
    Time::SetTimeScale(0);
    world.Seconds(0.1f);
    EXPECT_EQ(player.frame(), 7);
    player.timeMode = VideoTimeMode::Scaled;
    world.Seconds(0.1f);
    EXPECT_EQ(player.frame(), 7);
    // The scale is set through a static call and not on the player, so it is put back here and not
    // left at 0.
    Time::SetTimeScale(1);

    player.Stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.frame(), 0);
    EXPECT_EQ(Shown(), FrameColor(0));
}

TEST_F(VideoTest, PrepareShowsTheFirstFrameAndReportsInTheNextFrame) {
    VideoPlayer& player = MakePlayer(VideoClip::Load("intro", WriteClip("intro", 3, 30)));
    // Cleared first, so the first frame's colour can only have come from the Prepare call below.
    texture->Clear(Color::clear);
    int prepared = 0;
    player.prepareCompleted.Add([&](VideoPlayer& p) {
        ++prepared;
        EXPECT_TRUE(p.isPrepared());
    });
    player.Prepare();
    EXPECT_TRUE(player.isPrepared());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(Shown(), FrameColor(0));
    // The first frame is already visible, but the callback has not run inside Prepare. It comes
    // with a later update, and the three frames that follow give one report, not three.
    EXPECT_EQ(prepared, 0);
    world.Frames(3);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(player.frame(), 0);

    // A new clip unprepares; a disabled player does not play.
    player.SetClip(VideoClip::Load("other", WriteClip("other", 2, 30)));
    EXPECT_FALSE(player.isPrepared());
    player.SetEnabled(false);
    player.Play();
    EXPECT_FALSE(player.isPlaying());
    player.SetEnabled(true);
    player.Play();
    EXPECT_TRUE(player.isPlaying());
    // Deactivating the object stops playback too, not just disabling the component.
    player.gameObject().SetActive(false);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoTest, FramesAreScaledIntoTheTargetTheRightWayUp) {
    // 2 x 2: top row red, green; bottom row blue, white.
    VideoClip clip;
    Color32 red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255), white(255, 255, 255);
    // Clip pixels are listed from the top row down. Scaling 2 x 2 into 4 x 4 turns each source
    // pixel into a 2 x 2 block, so red fills x 0 to 1 and y 2 to 3 of the texture.
    clip.SetFrames(2, 2, 10, {{red, green, blue, white}});
    VideoPlayer& player = MakePlayer(&clip, 4, 4);
    player.Prepare();
    // Texture rows run bottom up.
    EXPECT_EQ(texture->GetPixel(0, 3), red);
    EXPECT_EQ(texture->GetPixel(3, 2), green);
    EXPECT_EQ(texture->GetPixel(1, 1), blue);
    EXPECT_EQ(texture->GetPixel(2, 0), white);
    EXPECT_EQ(player.framePixels().front(), red);

    // Without a target the frame is still there to read.
    auto& bare = world.Create("Bare").AddComponent<VideoPlayer>();
    bare.SetClip(&clip);
    bare.Play();
    ASSERT_EQ(bare.framePixels().size(), 4u);
    EXPECT_EQ(bare.framePixels()[3], white);
}

TEST_F(VideoTest, BrokenClipFoldersAreReported) {
    std::filesystem::path gap = WriteClip("gap", 3, 10);
    std::filesystem::remove(gap / "0002.png");
    std::filesystem::path late = WriteClip("late", 2, 10, 5);
    std::filesystem::path noRate = WriteClip("norate", 2, 10);
    // Opening the existing file for writing empties it first, so this replaces the valid rate
    // written by WriteClip.
    std::ofstream(noRate / "clip.json") << "{\"frameRate\": 0}";
    std::filesystem::path noJson = WriteClip("nojson", 2, 10);
    std::filesystem::remove(noJson / "clip.json");
    std::filesystem::path garbage = WriteClip("garbage", 1, 10);
    std::ofstream(garbage / "0001.png") << "not a png";
    std::filesystem::path empty = root / "empty";
    std::filesystem::create_directories(empty);
    std::ofstream(empty / "clip.json") << "{\"frameRate\": 24}";
    // Pairs a damaged folder with a piece of text that its error message has to contain. The text
    // also labels the failure when an expectation does not hold.
    struct Case {
        std::filesystem::path folder;
        const char* why;
    } cases[] = {{gap, "frame 2 is missing"},        {late, "frames start at 5"},
                 {noRate, "positive \"frameRate\""}, {noJson, "no clip.json"},
                 {garbage, "not a readable PNG"},    {empty, "no numbered PNG frames"},
                 {root / "absent", "no clip.json"}};
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by an earlier folder cannot satisfy this one.
        world.log().Clear();
        EXPECT_EQ(VideoClip::Load("bad", c.folder), nullptr) << c.why;
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, c.why)) << c.why;
    }

    // A frame of another size fails to show and the last good frame stays.
    std::filesystem::path mixed = WriteClip("mixed", 2, 10);
    // Replaces the second frame with a readable image of another size. Loading still succeeds, so
    // the mismatch only comes up when that frame is due.
    ASSERT_TRUE(WritePng(mixed / "0002.png", 3, 3, std::vector<Color32>(9, FrameColor(5))));
    VideoPlayer& player = MakePlayer(VideoClip::Load("mixed", mixed));
    world.log().Clear();
    player.Play();
    // 1.5 frames have passed, so the second frame is due but cannot be shown, and the player stays
    // on frame 0. The error count below has to be exactly one, so the failure is not logged over
    // and over.
    world.Seconds(0.15f);
    EXPECT_EQ(player.frame(), 0);
    EXPECT_EQ(Shown(), FrameColor(0));
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "0002.png is 3x3"));
    EXPECT_EQ(world.log().Count(LogLevel::Error), 1);
}

} // namespace
} // namespace engine
