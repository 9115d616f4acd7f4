/*
 * Checks the countdown timer in two parts: the static formatting of a time span by chosen units,
 * and a running timer that writes its text field each second and raises an event at the end.
 */
#include "interface/hud/GUITimer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::TestWorld;
using Korvane::GUITimer;

namespace {

TEST(GUITimerTest, CountdownTextsByUnit) {
    struct Case {
        int seconds;
        int units;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {65, GUITimer::Minutes | GUITimer::Seconds, "{0:00}:{1:00}", "01:05"},
        {3725, GUITimer::Minutes | GUITimer::Seconds, "{0:00}:{1:00}", "62:05"},
        {3725, GUITimer::Hours | GUITimer::Minutes | GUITimer::Seconds, "{0}:{1:00}:{2:00}", "1:02:05"},
        {90061, GUITimer::Days | GUITimer::Hours, "{0}d {1}h", "1d 1h"},
        {90061, GUITimer::Hours | GUITimer::Minutes | GUITimer::Seconds, "{0:00}:{1:00}:{2:00}", "25:01:01"},
        {59, GUITimer::Seconds, "{0}", "59"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(GUITimer::CountdownText(TimeSpan::FromSeconds(c.seconds), c.units, c.format, text));
        EXPECT_EQ(text, c.text) << c.seconds << " s";
    }
    std::string untouched = "kept";
    // With no units chosen there is nothing to write: the call returns false and leaves the string
    // alone.
    EXPECT_FALSE(GUITimer::CountdownText(TimeSpan::FromSeconds(5), 0, "{0}", untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(GUITimerTest, CountsDownOncePerSecondAndEndsWithItsLastText) {
    TestWorld world;
    GameObject& object = world.Create("Timer");
    auto& timer = object.AddComponent<GUITimer>();
    auto& text = world.Create("Text", &object.transform()).AddComponent<Text>();
    timer._textField = Ref<Text>(&text);
    std::vector<std::string> atEnd;
    // Records the text at the moment of the event, which proves that 00:00 is written before the
    // end is raised.
    timer.OnTimerEnd.Add([&] { atEnd.push_back(text.text()); });

    timer.SetTimer(3);
    EXPECT_EQ(text.text(), "00:03");
    world.Seconds(1.05f);
    EXPECT_EQ(text.text(), "00:02");
    world.Seconds(2.0f);
    EXPECT_EQ(atEnd, (std::vector<std::string>{"00:00"}));

    timer.SetTimer(0);
    EXPECT_EQ(atEnd.size(), 1u) << "a zero count ends one frame later";
    world.Frames(1);
    EXPECT_EQ(atEnd.size(), 2u);

    timer.SetTimer(5);
    object.SetActive(false);
    object.SetActive(true);
    // Six seconds outlast the count of five, so an end would have shown by now even though the
    // object is on again.
    world.Seconds(6.0f);
    EXPECT_EQ(atEnd.size(), 2u) << "switched off, the count ends without its end";
}

} // namespace
