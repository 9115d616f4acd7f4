/*
 * Checks that a fade of the dark canvas switches its object on at the start and off only once it
 * has ended at zero.
 */
#include "interface/hud/DarkCanvas.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(DarkCanvasTest, OnlyAFadeToExactlyZeroHidesTheCanvas) {
    TestWorld world;
    DarkCanvas::TweenCanvasS(1); // no canvas yet: nothing happens
    GameObject& object = world.Create("DarkCanvas");
    auto& group = object.AddComponent<CanvasGroup>();
    group.alpha = 0;
    object.SetActive(false);
    object.AddComponent<DarkCanvas>()._canvasGroup = Ref<CanvasGroup>(&group);
    // Switched on once so that the component wakes, then off, so the first fade starts from a
    // hidden canvas.
    object.SetActive(true);
    object.SetActive(false);

    const struct {
        float alpha;
        bool shown;
    } steps[] = {{1, true}, {0.5f, true}, {0, false}};
    for (const auto& step : steps) {
        DarkCanvas::TweenCanvasS(step.alpha);
        EXPECT_TRUE(object.activeSelf()) << "on from the start of a fade: " << step.alpha;
        // The first check falls within the fade; the next, at 0.2 + 0.15 = 0.35 seconds, comes
        // after its end.
        world.Seconds(0.2f);
        EXPECT_TRUE(object.activeSelf()) << step.alpha;
        world.Seconds(0.15f);
        EXPECT_NEAR(group.alpha, step.alpha, 1e-4f);
        EXPECT_EQ(object.activeSelf(), step.shown) << step.alpha;
    }
}
