/*
 * Checks the small shared-state helpers: variables that tell their listeners about a set, an
 * accumulator that hands over its sum and starts again, and the lookup of a singleton asset among
 * the defined resources.
 */
#include "foundation/data/FloatVariable.h"
#include "foundation/data/SingletonAsset.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(SharedValuesTest, VariablesRaiseOnEverySetAlsoWithTheSameValue) {
    TestWorld world;
    FloatVariable speed;
    IntVariable score;
    std::vector<float> speeds;
    std::vector<int> scores;
    speed.OnValueChanged.Add([&](float v) { speeds.push_back(v); });
    score.OnValueChanged.Add([&](int v) { scores.push_back(v); });
    speed.SetValue(2.5f);
    // The same 2.5 again gives a second entry: a set is reported without comparing it to the old
    // value.
    speed.SetValue(2.5f);
    score.SetValue(0);
    EXPECT_EQ(speeds, (std::vector<float>{2.5f, 2.5f}));
    EXPECT_EQ(scores, (std::vector<int>{0}));
    EXPECT_EQ(speed.Value(), 2.5f);
}

TEST(SharedValuesTest, AccumulatedValueAppliesAndStartsOver) {
    FloatAccumulatedVar gathered;
    std::vector<float> applied;
    gathered.OnValueApply.Add([&](float v) { applied.push_back(v); });
    // Applying with nothing added still raises the event, with 0. The next round gives 1.5 + 2.0 =
    // 3.5.
    gathered.ValueApply();
    gathered.AddToValue(1.5f);
    gathered.AddToValue(2.0f);
    gathered.ValueApply();
    EXPECT_EQ(applied, (std::vector<float>{0.0f, 3.5f}));
    EXPECT_EQ(gathered.Value, 0.0f);
}

namespace {
struct Tuning : SingletonAsset<Tuning> {
    int level = 0;
};
// Never defined as a resource, so Instance() has nothing to find and throws.
struct Missing : SingletonAsset<Missing> {};
} // namespace

TEST(SharedValuesTest, SingletonAssetTakesTheFirstAndSaysWhenThereAreMore) {
    Resources::Define<Tuning>("SharedValuesTuningA", [](Tuning& t) { t.level = 1; });
    // The first asset wins both by definition order and by name, so this test does not tell which
    // of the two decides.
    Resources::Define<Tuning>("SharedValuesTuningB", [](Tuning& t) { t.level = 2; });
    TestWorld world;
    EXPECT_EQ(Tuning::Instance().level, 1);
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Multiple instances found"));
    try {
        Missing::Instance();
        FAIL() << "expected a throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not find any singleton scriptable object of type in resources");
    }
}
