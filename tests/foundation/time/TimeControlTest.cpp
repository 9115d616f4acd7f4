/*
 * Checks that the time scale follows the smallest outstanding request and goes back to 1 when none
 * is left. Requests are first added and removed directly, then through a component that makes its
 * request on enable, at once or after a delay, and withdraws it on disable. Requests are matched
 * by value, so the component has to know whether it made one before it removes anything. The last
 * test covers shared wait objects and number texts.
 */
#include "foundation/time/TimersHelper.h"
#include "foundation/time/TimescaleController.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(TimescaleControllerTest, SmallestRequestWinsAndOneWhenNoneIsLeft) {
    TestWorld world;
    struct Step {
        char op; // '+' add, '-' remove
        float value;
        float expectedScale;
    };
    // Each row builds on the list left by the rows before it. After the first three the requests
    // are 0.5, 0.2 and 0.8 and the scale is 0.2; removing 0.2 uncovers 0.5, removing that uncovers
    // 0.8, and removing the last gives 1.
    const Step steps[] = {
        {'+', 0.5f, 0.5f}, {'+', 0.2f, 0.2f}, {'+', 0.8f, 0.2f}, {'-', 0.2f, 0.5f},
        {'-', 0.5f, 0.8f}, {'-', 0.8f, 1.0f}, {'-', 0.3f, 1.0f}, // never requested, list empty: 1
        {'+', 0.3f, 0.3f}, {'+', 0.3f, 0.3f}, {'-', 0.3f, 0.3f}, // two equal requests: one stays
        {'+', 0.2f, 0.2f}, {'+', 0.9f, 0.2f},                    // 0.9 goes to the front
        {'-', 0.7f, 0.2f},                                       // never requested: nothing changes
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        if (s.op == '+') {
            TimescaleController::AddOverrideS(s.value);
        } else {
            TimescaleController::RemoveOverrideS(s.value);
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), s.expectedScale) << "step " << i;
    }
    // The list is kept in descending order, so the effective scale is its last entry. One of the
    // two 0.3 requests is still there.
    EXPECT_EQ(TimescaleController::Overrides(), (std::vector<float>{0.9f, 0.3f, 0.2f}));
    // Removal matches with the approximate comparison.
    TimescaleController::RemoveOverrideS(0.2f + 1e-8f);
    // Adding 1e-8 moves 0.2f to the next representable float, so an exact comparison would have
    // found nothing and left the scale at 0.2.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.3f);
}

TEST(TimescaleControllerTest, ApplyOnEnableHoldsItsRequestWhileEnabled) {
    TestWorld world;
    auto& now = world.Create("now").AddComponent<ApplyTimescaleOnEnable>();
    // Fields are editor-set before the object wakes; set them and re-enable.
    now.SetEnabled(false);
    now._value = 0.25f;
    now.SetEnabled(true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    now.SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    GameObject& object = world.Create("delayed");
    // With the object inactive, adding the component does not enable it, so the fields can be set
    // before its first enable.
    object.SetActive(false);
    auto& delayed = object.AddComponent<ApplyTimescaleOnEnable>();
    delayed._value = 0.5f;
    delayed._delayMS = 200;
    object.SetActive(true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    world.Seconds(0.3f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(delayed.isApplied());
}

TEST(TimescaleControllerTest, ApplyOnEnableOwnsOneRequestPerEnable) {
    TestWorld world;
    GameObject& object = world.Create("slowdown");
    object.SetActive(false);
    auto& slow = object.AddComponent<ApplyTimescaleOnEnable>();
    slow._value = 0.5f;
    slow._delayMS = 200;
    object.SetActive(true);

    // Disabled before the delay ends: the request is never made.
    world.Seconds(0.1f);
    slow.SetEnabled(false);
    // Runs well past the original 200 ms, so a wait that had survived the disable would show as a
    // slowed clock.
    world.Seconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "not left slowed for good";
    EXPECT_FALSE(slow.isApplied());

    // A full enable makes and withdraws its own request...
    slow.SetEnabled(true);
    world.Seconds(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    slow.SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // ...and a later short enable withdraws nothing of another party's equal request.
    TimescaleController::AddOverrideS(0.5f);
    // The disable comes after 50 of the 200 ms, before this component has made a request. Removing
    // 0.5 anyway would take the other party's entry, since equal values cannot be told apart in
    // the list.
    slow.SetEnabled(true);
    world.Seconds(0.05f);
    slow.SetEnabled(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the other party's request still holds";
    world.Seconds(0.5f);
    EXPECT_EQ(TimescaleController::Overrides().size(), 1u);
    TimescaleController::RemoveOverrideS(0.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST(TimersHelperTest, SharedWaitsAndTexts) {
    EXPECT_EQ(Korvane::TimersHelper::NumberStrings[0], "00");
    EXPECT_EQ(Korvane::TimersHelper::NumberStrings[7], "07");
    EXPECT_EQ(Korvane::TimersHelper::NumberStrings[59], "59");
    // The minutes figure below times 60 is 63072000000. Floats of this size are 4096 apart and
    // that product lies midway between two of them, so it rounds to the even neighbour,
    // 63072002048.
    EXPECT_EQ(Korvane::TimersHelper::YearToSec2k, 63072002048.0f);
    EXPECT_EQ(Korvane::TimersHelper::YearToMin2k, 1051200000.0f);
    EXPECT_DOUBLE_EQ(Korvane::TimersHelper::Wait2.seconds, 2.0);

    TestWorld world;
    struct Waiter : Behaviour {
        int ticks = 0;
        // Awaiting one shared object repeatedly works only if it keeps no progress of its own;
        // three ticks in 3.05 s show that each wait lasted its full second.
        Routine Loop() {
            for (;;) {
                co_await Korvane::TimersHelper::Wait1; // the same object, awaited again and again
                ++ticks;
            }
        }
    };
    auto& waiter = world.Create().AddComponent<Waiter>();
    waiter.StartRoutine(waiter.Loop());
    world.Seconds(3.05f);
    EXPECT_EQ(waiter.ticks, 3);
}
