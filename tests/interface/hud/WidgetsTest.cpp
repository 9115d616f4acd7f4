/*
 * Drives three HUD widgets in a test world, with simulated time standing in for real frames. Each
 * test builds its own objects, sets the widget's fields directly, calls it and reads the result
 * back from the RectTransform, Image or Transform it changes. The row is laid out by a direct call
 * and needs no frames. The progress bar and the pulse move over time, so their checks depend on
 * how many seconds have passed since the call.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "interface/hud/HorizontalGrid.h"
#include "interface/hud/ProgressBar.h"
#include "interface/hud/PulseScaleCurve.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

namespace {

TEST(WidgetsTest, TheRowCentresItsItemsWithTheirGaps) {
    TestWorld world;
    GameObject& row = CreateUIObject("Row");
    auto& grid = row.AddComponent<HorizontalGrid>();
    grid._offset = 10;
    for (float width : {100.0f, 50.0f, 100.0f}) {
        RectTransform& item = GetRectTransform(CreateUIObject("Item", &row.transform()));
        item.SetSizeDelta(Vector2(width, 40));
        grid.Items.emplace_back(&item);
    }
    // The row is 100 + 10 + 50 + 10 + 100 = 270 wide, so it runs from -135 to 135. The first
    // centre is -135 + 50 = -85, the second -135 + 110 + 25 = 0.
    grid.PlaceItems();
    EXPECT_FLOAT_EQ(grid.Items[0]->anchoredPosition().x, -85);
    EXPECT_FLOAT_EQ(grid.Items[1]->anchoredPosition().x, 0);
    EXPECT_FLOAT_EQ(grid.Items[2]->anchoredPosition().x, 85);
}

TEST(WidgetsTest, TheProgressBarShowsTheShareAtOnceThenCatchesUpAndAZeroMaximumIsEmpty) {
    TestWorld world;
    GameObject& object = CreateUIObject("Progress");
    auto& group = object.AddComponent<CanvasGroup>();
    GameObject& barObject = CreateUIObject("Bar", &object.transform());
    Image& fill = CreateUIObject("Fill", &barObject.transform()).AddComponent<Image>();
    Image& sub = CreateUIObject("Sub", &barObject.transform()).AddComponent<Image>();
    fill.SetFillAmount(0);
    object.SetActive(false);
    auto& bar = object.AddComponent<ProgressBar>();
    bar._canvasGroup = Ref<CanvasGroup>(&group);
    bar._barTransform = Ref<Transform>(&barObject.transform());
    bar._barFill = Ref<Image>(&fill);
    bar._barSubFill = Ref<Image>(&sub);

    bar.UpdateUI(3, 4);
    EXPECT_TRUE(object.activeSelf());
    EXPECT_FLOAT_EQ(sub.fillAmount(), 0.75f);
    // Together the two checks place the end of the catch-up between 0.6 s and 0.75 s after
    // UpdateUI.
    world.Seconds(0.6f);
    EXPECT_LT(fill.fillAmount(), 0.75f);
    world.Seconds(0.15f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(group.alpha, 1);

    bar.UpdateUI(5, 0);
    EXPECT_FLOAT_EQ(sub.fillAmount(), 0) << "no maximum: empty, not a division by zero";

    bar.Hide();
    world.Seconds(0.25f);
    EXPECT_FALSE(object.activeSelf());
}

TEST(WidgetsTest, APulseRunsOnceAlongItsCurveAndIsNotRestartedMidway) {
    TestWorld world;
    GameObject& object = world.Create("Pulse");
    auto& pulse = object.AddComponent<PulseScaleCurve>();
    pulse._pulseCurve = AnimationCurve::Linear(0, 0, 1, 1);
    world.Frames(1);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1);
    pulse.DoPulse();
    world.Seconds(0.2f);
    const float midway = object.transform().localScale().x;
    EXPECT_GT(midway, 1.1f);
    // Called 0.2 s into the run. Had it restarted, the pulse would still be under way 0.2 s later,
    // when the scale must be back at 1.
    pulse.DoPulse();
    world.Frames(1);
    EXPECT_GT(object.transform().localScale().x, midway) << "a second pulse does not restart the running one";
    world.Seconds(0.2f);
    world.Frames(1);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1);
    EXPECT_FALSE(pulse.isPulsing());
}

} // namespace
