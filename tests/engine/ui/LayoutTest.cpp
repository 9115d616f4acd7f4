/*
 * Checks where rects end up on screen from their anchors, pivots, offsets and scale. The fixture
 * builds a canvas whose scaler compares the screen with 800 x 600, and Child adds rects under it
 * or under another rect. Resize changes the screen and updates the canvases at once, so the new
 * scale can be read without running a frame. World corners are in screen pixels, with corner 0 at
 * the bottom left and corner 2 at the top right.
 */
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// An overlay canvas scaled from 800 x 600 by width, like the game's HUD.
class Layout : public ::testing::Test {
protected:
    Layout() {
        GameObject& object = CreateUIObject("HUD");
        scaler = &object.AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = Vector2(800, 600);
        // At 0 only the width decides the scale; at 1 only the height does.
        scaler->matchWidthOrHeight = 0;
        canvas = &object.AddComponent<Canvas>();
    }
    RectTransform& Child(const char* name, Transform* parent = nullptr) {
        // A null parent means the canvas itself.
        return GetRectTransform(CreateUIObject(name, parent ? parent : &canvas->transform()));
    }
    void Resize(int width, int height) {
        Screen::SetResolution(width, height);
        // Without this a test would have to run a frame before relying on the new scale.
        Canvas::ForceUpdateCanvases();
    }
    testing::TestWorld world;
    CanvasScaler* scaler;
    Canvas* canvas;
};

TEST_F(Layout, ABarAnchoredAlongTheBottomHasTheRightSizeAtTwoScreenSizes) {
    RectTransform& bar = Child("HealthBar");
    bar.SetAnchors(Vector2(0, 0), Vector2(1, 0));
    bar.SetPivot(Vector2(0.5f, 0));
    // The anchors stretch over the full width, so a size of -40 means 40 less than the parent.
    // With the pivot in the middle that is 20 off each side.
    bar.SetSizeDelta(Vector2(-40, 30));
    bar.SetAnchoredPosition(Vector2(0, 10));
    RectTransform& fill = Child("Fill", &bar.transform());
    fill.SetAnchors(Vector2(0, 0), Vector2(0.5f, 1));
    fill.SetPivot(Vector2(0, 0.5f));
    // The fill is as high as the bar less 4, so it is 26 high and starts 2 above the bar's bottom,
    // at 12 units.
    fill.SetSizeDelta(Vector2(0, -4));

    struct Case {
        int width, height;
        float scale;
    } cases[] = {{800, 600, 1}, {1600, 1200, 2}, {1280, 720, 1.6f}};
    for (const Case& c : cases) {
        Resize(c.width, c.height);
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        // All three screens give a canvas 800 units wide, such as 1280 / 1.6, so the bar is always
        // 760 and its fill 380. Only the pixel positions change: the left edge lies at 20, 40 and
        // 32.
        float canvasWidth = c.width / c.scale;
        EXPECT_NEAR(bar.rect().width, canvasWidth - 40, 1e-3f);
        EXPECT_NEAR(bar.rect().height, 30, 1e-3f);
        EXPECT_NEAR(fill.rect().width, (canvasWidth - 40) * 0.5f, 1e-3f);
        // In screen pixels: 20 units in from each side, 10 up from the bottom.
        auto corners = bar.GetWorldCorners();
        EXPECT_NEAR(corners[0].x, 20 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[0].y, 10 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[2].x, c.width - 20 * c.scale, 1e-2f);
        EXPECT_NEAR(corners[2].y, 40 * c.scale, 1e-2f);
        auto inner = fill.GetWorldCorners();
        EXPECT_NEAR(inner[0].x, 20 * c.scale, 1e-2f);
        EXPECT_NEAR(inner[0].y, 12 * c.scale, 1e-2f);
        EXPECT_NEAR(inner[2].x - inner[0].x, (canvasWidth - 40) * 0.5f * c.scale, 1e-2f);
    }
}

TEST_F(Layout, MatchingHeightScalesByHeight) {
    scaler->matchWidthOrHeight = 1;
    Resize(1600, 600);
    EXPECT_NEAR(canvas->scaleFactor(), 1, 1e-5f);
    scaler->matchWidthOrHeight = 0.5f;
    Resize(1600, 1200);
    EXPECT_NEAR(canvas->scaleFactor(), 2, 1e-5f);
    // The width ratio is 4 and the height ratio 1. Half way in log space is the square root of 4 *
    // 1, which is 2, where a plain average would give 2.5.
    Resize(3200, 600);
    EXPECT_NEAR(canvas->scaleFactor(), 2, 1e-5f) << "halfway in log space between 4 and 1";
}

TEST_F(Layout, OffsetsAndEdgeInsetsAgreeWithAnchoredPositionAndSize) {
    Resize(800, 600);
    RectTransform& panel = Child("Panel");
    panel.SetAnchors(Vector2(0, 0), Vector2(1, 1));
    panel.SetOffsetMin(Vector2(10, 20));
    // The upper offset is measured from the parent's top right corner, so negative numbers go
    // inward. The size is 800 - 10 - 30 = 760 by 600 - 20 - 40 = 540.
    panel.SetOffsetMax(Vector2(-30, -40));
    EXPECT_EQ(panel.rect().size(), Vector2(760, 540));
    EXPECT_EQ(panel.offsetMin(), Vector2(10, 20));
    EXPECT_EQ(panel.offsetMax(), Vector2(-30, -40));
    auto corners = panel.GetWorldCorners();
    EXPECT_EQ(Vector2(corners[0]), Vector2(10, 20));
    EXPECT_EQ(Vector2(corners[2]), Vector2(770, 560));

    RectTransform& badge = Child("Badge", &panel.transform());
    // Each call settles one axis and has to leave the other alone, so the top and right insets
    // hold together. The badge spans (675, 505) to (755, 555).
    badge.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 50);
    badge.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 15, 80);
    auto b = badge.GetWorldCorners();
    EXPECT_EQ(Vector2(b[2]), Vector2(770 - 15, 560 - 5));
    EXPECT_EQ(Vector2(b[0]), Vector2(770 - 15 - 80, 560 - 5 - 50));

    badge.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 120);
    EXPECT_FLOAT_EQ(badge.rect().width, 120);
}

TEST_F(Layout, ScaleAndReparentingCarryThrough) {
    Resize(800, 600);
    RectTransform& window = Child("Window");
    window.SetSizeDelta(Vector2(200, 100));
    // Scaling works about the pivot at the centre, so 200 x 100 around (400, 300) shrinks to 100 x
    // 50 and stays centred there.
    window.transform().SetLocalScale(Vector3(0.5f, 0.5f, 1));
    auto corners = window.GetWorldCorners();
    EXPECT_EQ(Vector2(corners[0]), Vector2(350, 275));
    EXPECT_EQ(Vector2(corners[2]), Vector2(450, 325));

    RectTransform& other = Child("Other");
    other.SetAnchors(Vector2(0, 0), Vector2(0, 0));
    other.SetSizeDelta(Vector2(40, 40));
    RectTransform& icon = Child("Icon", &window.transform());
    icon.SetAnchors(Vector2(1, 1), Vector2(1, 1));
    icon.SetSizeDelta(Vector2(10, 10));
    // With false the icon keeps its anchored layout and not its world position. The new parent is
    // 40 x 40 and centred on the canvas's corner, so its top right, where the icon is anchored, is
    // (20, 20).
    icon.transform().SetParent(&other.transform(), false);
    EXPECT_EQ(Vector2(icon.transform().position()), Vector2(20, 20)) << "laid out against the new parent";
    Vector2 local;
    // No camera is passed, since the overlay canvas already measures in screen pixels. The point
    // is the window's pivot, so it maps to local zero.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(window, Vector2(400, 300), nullptr, local));
    EXPECT_EQ(local, Vector2::zero);
    // The scaled window ends at (450, 325), so the two points test just inside and just outside
    // its right edge.
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(window, Vector2(449, 324)));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(window, Vector2(451, 300)));
}

} // namespace
} // namespace engine
