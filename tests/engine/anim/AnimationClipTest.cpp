/*
 * Checks that a clip holds the same data whether it is parsed from JSON, loaded from a file or
 * built key by key. The values are probed by sampling between keys, so both the parsing and the
 * interpolation have to be right. Malformed input must end in a runtime_error that names the clip.
 */
#include "engine/anim/AnimationClip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

using namespace engine;

namespace {

// A rotation row is a time followed by either three Euler angles in degrees or, as on the spine,
// four quaternion components. The events stand out of time order here, and the second has no
// "float".
const char* kClip = R"({
  "name": "Run",
  "loop": true,
  "length": 0.8,
  "tracks": [
    {"path": "Root/Hips", "position": [[0, 0, 1, 0], [0.4, 0, 0.95, 0], [0.8, 0, 1, 0]]},
    {"path": "Root/Hips/LeftThigh", "rotation": [[0, 30, 0, 0], [0.4, -30, 0, 0], [0.8, 30, 0, 0]]},
    {"path": "Root/Hips/Spine", "rotation": [[0, 0, 0, 0, 1]]}
  ],
  "curves": {"FootFall": [[0, 1], [0.1, 0], [0.4, 1, 0, 0], [0.5, 0]]},
  "events": [{"time": 0.4, "name": "PlayStep", "float": 0.5}, {"time": 0.0, "name": "PlayStep"}]
})";

} // namespace

TEST(AnimationClipTest, ReadsTheJsonFormat) {
    auto clip = AnimationClip::FromJson(nlohmann::json::parse(kClip));
    EXPECT_EQ(clip->name(), "Run");
    EXPECT_TRUE(clip->isLooping());
    EXPECT_FLOAT_EQ(clip->length(), 0.8f);
    ASSERT_EQ(clip->tracks().size(), 3u);
    const BoneTrack* hips = clip->FindTrack("Root/Hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_FALSE(hips->HasRotation());
    // 0.2 s is half way between the keys at 0 and 0.4 s, so y is (1 + 0.95) / 2 = 0.975.
    EXPECT_TRUE(hips->SamplePosition(0.2f) == Vector3(0, 0.975f, 0));
    const BoneTrack* thigh = clip->FindTrack("Root/Hips/LeftThigh");
    // Half way from +30 to -30 degrees about X is no turn at all.
    EXPECT_TRUE(thigh->SampleRotation(0.2f) == Quaternion::identity);
    EXPECT_TRUE(thigh->SampleRotation(0.4f) == Quaternion::Euler(-30, 0, 0));
    // Keys without tangents: straight lines between them.
    EXPECT_NEAR(clip->FindCurve("FootFall")->Evaluate(0.05f), 0.5f, 1e-5f);
    // Given tangents stay: the key at 0.4 s is flat on both sides.
    const AnimationCurve& footFall = *clip->FindCurve("FootFall");
    // Without given tangents the slope comes from the neighbouring key: (0 - 1) / (0.1 - 0) = -10.
    EXPECT_FLOAT_EQ(footFall[0].outTangent, -10);
    EXPECT_EQ(footFall[2].inTangent, 0);
    EXPECT_EQ(footFall[2].outTangent, 0);
    // The flat tangents belong to the key at 0.4 s alone; this key still gets the slope of the
    // straight line, (0 - 1) / (0.5 - 0.4) = -10.
    EXPECT_FLOAT_EQ(footFall[3].inTangent, -10);
    ASSERT_EQ(clip->events().size(), 2u);
    // Events come out sorted by time, so the one listed second is now first, and its absent
    // "float" reads as 0.
    EXPECT_EQ(clip->events()[0].time, 0);
    EXPECT_EQ(clip->events()[0].floatParameter, 0);
    EXPECT_EQ(clip->events()[1].floatParameter, 0.5f);

    // What ToJson writes reads back the same.
    auto again = AnimationClip::FromJson(clip->ToJson());
    EXPECT_FLOAT_EQ(again->length(), 0.8f);
    EXPECT_TRUE(again->FindTrack("Root/Hips/LeftThigh")->SampleRotation(0.3f) == thigh->SampleRotation(0.3f));
    EXPECT_NEAR(again->FindCurve("FootFall")->Evaluate(0.45f), clip->FindCurve("FootFall")->Evaluate(0.45f),
                1e-6f);
    EXPECT_EQ(again->events()[1].name, "PlayStep");
}

TEST(AnimationClipTest, LoadsAFileAndRejectsMalformedClipsWithTheirName) {
    engine::testing::TempFolder folder;
    auto path = folder.path() / "run.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // LoadFile opens it.
    std::ofstream(path) << kClip;
    EXPECT_EQ(AnimationClip::LoadFile(path)->tracks().size(), 3u);
    EXPECT_THROW(AnimationClip::LoadFile(folder.path() / "missing.json"), std::runtime_error);

    const char* bad[] = {
        R"({"name": "A", "tracks": [{"position": []}]})",
        R"({"name": "B", "tracks": [{"path": "Hips", "position": [[0, 1, 2]]}]})",
        R"({"name": "C", "tracks": [{"path": "Hips", "rotation": [[0, "x", 0, 0]]}]})",
        R"({"name": "D", "curves": {"FootFall": [[0]]}})",
        R"({"name": "E", "events": [{"time": 1}]})",
        R"({"name": "F", "length": -1})",
        R"({"loop": true})",
    };
    for (const char* text : bad) {
        // Only runtime_error is caught. The JSON library's own exceptions do not derive from it,
        // so a raw type error, say from the "x" in clip C, would escape and fail the test.
        try {
            AnimationClip::FromJson(nlohmann::json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::runtime_error& e) {
            // The last entry has no name, so its message must contain "?" in quotes instead.
            std::string name = nlohmann::json::parse(text).value("name", "?");
            EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(AnimationClipTest, LengthDefaultsToTheLastKeyAndKeysStaySorted) {
    auto clip = AnimationClip::Create("Built");
    clip->AddRotationKey("Hips", 0.5f, Vector3(0, 90, 0));
    clip->AddRotationKey("Hips", 0.0f, Vector3(0, 0, 0));
    clip->AddRotationKey("Hips", 0.5f, Vector3(0, 45, 0)); // same time replaces
    clip->AddEvent(1.25f, "Late");
    // Events count towards the default length: the last key is at 0.5 s, but the event at 1.25 s
    // is later.
    EXPECT_FLOAT_EQ(clip->length(), 1.25f);
    const BoneTrack& hips = *clip->FindTrack("Hips");
    ASSERT_EQ(hips.rotation.size(), 2u);
    // Past the last key its value holds, and 45 rather than 90 shows that the later call replaced
    // the key.
    EXPECT_TRUE(hips.SampleRotation(1.0f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(hips.SampleRotation(0.25f) == Quaternion::Euler(0, 22.5f, 0));
}
