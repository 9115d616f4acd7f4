/*
 * Pins down the order in which components get their Update, and when a step stops being called.
 * Tagged components append to one shared list, which therefore records the call order across
 * frames and must be cleared before each measurement.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;

namespace {

std::vector<std::string> steps;

class Tagged : public Component {
public:
    explicit Tagged(std::string tag) : _tag(std::move(tag)) {}
    void Update() override { steps.push_back(_tag); }

private:
    std::string _tag;
};

// Reaches the base version of its steps, the way a step that a type does not override does.
class ReachesTheBase : public Component {
public:
    int updates = 0;
    int lateUpdates = 0;
    void Update() override {
        ++updates;
        // Reaching the base version is what gets the step dropped; the counter goes up first, so
        // that single call is still counted.
        Component::Update();
    }
    void LateUpdate() override {
        ++lateUpdates;
        Component::LateUpdate();
    }
};

} // namespace

TEST(StepOrderTest, UpdateRunsInTheOrderOfFirstStartNotOfCreation) {
    TestWorld world;
    steps.clear();
    auto& early = world.Create("early").AddComponent<Tagged>("early");
    // Disabled before any frame has run, early has not started when late does, so late stays ahead
    // although it was created second.
    early.SetEnabled(false);
    world.Create("late").AddComponent<Tagged>("late");
    world.Frames(1);
    early.SetEnabled(true);
    steps.clear();
    world.Frames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"late", "early", "late", "early"}));
}

TEST(StepOrderTest, AStepThatReachesTheBaseVersionIsDroppedAfterItsFirstCall) {
    TestWorld world;
    auto& probe = world.Create("probe").AddComponent<ReachesTheBase>();
    world.Frames(3);
    EXPECT_EQ(probe.updates, 1);
    EXPECT_EQ(probe.lateUpdates, 1);
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    world.Frames(2);
    EXPECT_EQ(probe.updates, 1) << "dropped for good, not only until the next enable";
}
