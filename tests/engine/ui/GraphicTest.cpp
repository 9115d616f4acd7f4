/*
 * Checks what the interface's graphics work out before anything is drawn: fill meshes, sprite
 * fitting, hit tests, group alpha and text lines. The fixture sets an 800 x 600 screen and a
 * canvas, and Make hangs an object of a given size under it. Tests then set the component's fields
 * and call PopulateMesh, Layout or a getter directly, so no frame has to run. Rects made this way
 * are centred on the canvas, so their local coordinates run from minus half to plus half of the
 * size.
 */
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class Graphics : public ::testing::Test {
protected:
    Graphics() {
        Screen::SetResolution(800, 600);
        canvas = &CreateUIObject("Canvas").AddComponent<Canvas>();
    }
    template <class T>
    T& Make(const char* name, const Vector2& size) {
        // Only the size is set. Anchors and pivot keep their defaults, which place the object at
        // the middle of the canvas, (400, 300) on this screen.
        GameObject& object = CreateUIObject(name, &canvas->transform());
        GetRectTransform(object).SetSizeDelta(size);
        return object.AddComponent<T>();
    }
    testing::TestWorld world;
    Canvas* canvas;
};

TEST_F(Graphics, AFillAmountOfAQuarterFillsAQuarter) {
    Image& image = Make<Image>("Fill", Vector2(200, 120));
    image.type = Image::Type::Filled;
    // The whole rect is 24000 square units, so a quarter fill must give 6000. A full sweep that
    // starts at the middle of an edge covers exactly one quadrant in a quarter turn, whatever the
    // rect's proportions.
    const float area = 200 * 120;
    // Sweeps about an edge or a corner cover their fraction of the rect only where the
    // sweep splits it evenly: half of a half-turn, the whole of a quarter-turn.
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float fill;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, true, 0.25f}, {Image::FillMethod::Horizontal, 1, true, 0.25f},
        {Image::FillMethod::Vertical, 0, true, 0.25f},   {Image::FillMethod::Vertical, 1, true, 0.25f},
        {Image::FillMethod::Radial360, 0, true, 0.25f},  {Image::FillMethod::Radial360, 1, true, 0.25f},
        {Image::FillMethod::Radial360, 2, false, 0.25f}, {Image::FillMethod::Radial360, 3, true, 0.25f},
        {Image::FillMethod::Radial360, 0, true, 0.75f},  {Image::FillMethod::Radial180, 0, true, 0.5f},
        {Image::FillMethod::Radial180, 3, false, 0.5f},  {Image::FillMethod::Radial90, 0, true, 1.0f},
        {Image::FillMethod::Radial90, 2, false, 1.0f},
    };
    // One mesh serves all cases, so PopulateMesh has to replace the old contents. Otherwise the
    // area at fill 0 would still hold the earlier triangles.
    UIMesh mesh;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.method) << " origin " << c.origin << " fill " << c.fill);
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.fill);
        image.PopulateMesh(mesh);
        EXPECT_NEAR(mesh.Area(), area * c.fill, area * 1e-4f);
        image.SetFillAmount(0);
        image.PopulateMesh(mesh);
        EXPECT_EQ(mesh.Area(), 0);
        // Every vertex stays inside the rect.
        image.SetFillAmount(0.6f);
        // At 0.6 a full sweep stops at 216 degrees, between the axes, so its last vertex has to be
        // cut off where the ray meets an edge.
        image.PopulateMesh(mesh);
        Rect r = image.rectTransform().rect();
        // Vertices lie right on the edges, so the rect is widened by 0.001 on each side to absorb
        // rounding.
        Rect slack(r.x - 1e-3f, r.y - 1e-3f, r.width + 2e-3f, r.height + 2e-3f);
        for (const UIVertex& v : mesh.vertices)
            EXPECT_TRUE(slack.Contains(v.position));
    }
}

TEST_F(Graphics, RadialFillsSweepFromTheirOrigin) {
    Image& image = Make<Image>("Clock", Vector2(100, 100));
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Radial360;
    image.fillOrigin = 2; // top
    image.SetFillAmount(0.25f);
    UIMesh mesh;
    image.PopulateMesh(mesh);
    // Clockwise from the top: the top-right quadrant.
    for (const UIVertex& v : mesh.vertices) {
        EXPECT_GE(v.position.x, -1e-3f);
        EXPECT_GE(v.position.y, -1e-3f);
    }
    // The other direction fills the top left quadrant, so no vertex may have a positive x.
    image.fillClockwise = false;
    image.PopulateMesh(mesh);
    for (const UIVertex& v : mesh.vertices)
        EXPECT_LE(v.position.x, 1e-3f);
    image.fillMethod = Image::FillMethod::Horizontal;
    // Origin 1 fills from the right. The amount is still 0.25, so of the x range -50 to 50 only 25
    // to 50 is covered.
    image.fillOrigin = 1;
    image.PopulateMesh(mesh);
    for (const UIVertex& v : mesh.vertices)
        EXPECT_GE(v.position.x, 25 - 1e-3f);
}

TEST_F(Graphics, PreserveAspectFitsTheSpriteInsideTheRect) {
    Image& image = Make<Image>("Icon", Vector2(100, 100));
    image.SetSprite(Sprite::Create(Texture::Create(200, 100)));
    image.preserveAspect = true;
    // A 200 x 100 sprite has to shrink by half to fit 100 wide, which leaves it 50 high. Only the
    // drawn rect changes; SetNativeSize below resizes the object's own rect.
    EXPECT_EQ(image.drawRect().size(), Vector2(100, 50));
    image.SetNativeSize();
    EXPECT_EQ(image.rectTransform().rect().size(), Vector2(200, 100));
    UIMesh mesh;
    image.PopulateMesh(mesh);
    EXPECT_EQ(mesh.texture, image.sprite()->texture());
}

TEST_F(Graphics, AlphaHitTestsFollowTheSprite) {
    // The left texel is clear and the right one opaque. Stretched over 100 units around x = 400,
    // they meet at 400, so x = 440 hits and x = 360 does not.
    auto texture = Texture::Create(2, 1, Color32(255, 255, 255, 0));
    texture->SetPixel(1, 0, Color32(255, 255, 255, 255));
    // Point filtering keeps the two texels from blending, so each half has a single alpha.
    texture->SetFilterMode(FilterMode::Point);
    Image& image = Make<Image>("Half", Vector2(100, 50));
    image.SetSprite(Sprite::Create(texture));
    image.alphaHitTestMinimumThreshold = 0.5f;
    auto& ui = world.world().System<UISystem>();
    EXPECT_EQ(ui.RaycastTop(Vector2(400 + 40, 300)), &image.gameObject());
    EXPECT_EQ(ui.RaycastTop(Vector2(400 - 40, 300)), nullptr);
    // With a threshold of 0 the clear half counts as well, since an alpha of 0 is not below it.
    image.alphaHitTestMinimumThreshold = 0;
    EXPECT_EQ(ui.RaycastTop(Vector2(400 - 40, 300)), &image.gameObject());
}

TEST_F(Graphics, CanvasGroupsMultiplyAlphaDownTheTree) {
    GameObject& panel = CreateUIObject("Panel", &canvas->transform());
    auto& outer = panel.AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    GameObject& inner = CreateUIObject("Inner", &panel.transform());
    auto& group = inner.AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    Image& image = inner.AddComponent<Image>();
    image.color = Color(1, 1, 1, 0.8f);
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. Ignoring the parent
    // groups drops one 0.5 and gives 0.4.
    EXPECT_NEAR(image.drawColor().a, 0.2f, 1e-5f);
    group.ignoreParentGroups = true;
    EXPECT_NEAR(image.drawColor().a, 0.4f, 1e-5f);
    // The result is 0.4 again but by another way: the disabled group loses its alpha and its
    // ignore flag together, so the outer group's 0.5 applies once more.
    group.SetEnabled(false);
    EXPECT_NEAR(image.drawColor().a, 0.4f, 1e-5f) << "a disabled group counts for nothing";
}

TEST_F(Graphics, RawImagesShowTheirTexture) {
    RawImage& raw = Make<RawImage>("Video", Vector2(64, 36));
    auto texture = RenderTexture::Create(320, 180);
    raw.SetTexture(texture);
    raw.uvRect = Rect(0, 0, 0.5f, 1);
    UIMesh mesh;
    raw.PopulateMesh(mesh);
    EXPECT_EQ(mesh.texture, texture);
    // Vertex 2 lies on the right side of the quad, where u is the right edge of uvRect.
    EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 0.5f);
    // The native size counts only the part shown: half of 320 is 160, at the full height of 180.
    raw.SetNativeSize();
    EXPECT_EQ(raw.rectTransform().rect().size(), Vector2(160, 180));
}

TEST_F(Graphics, TextWrapsAndAlignsInItsRect) {
    Text& text = Make<Text>("Label", Vector2(120, 100));
    text.fontSize = 20;
    text.SetText("alpha beta gamma delta");
    EXPECT_FALSE(text.raycastTarget);
    auto lines = text.Layout();
    ASSERT_GE(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_LE(line.width, 120 + 1e-3f);
    // The preferred width is that of the text without wrapping, so it exceeds the rect. The
    // preferred height does count the wrapped lines, each as high as the font size.
    EXPECT_GT(text.preferredWidth(), 120);
    EXPECT_FLOAT_EQ(text.preferredHeight(), lines.size() * 20.0f);

    text.SetText("ok\nno");
    text.alignment = TextAnchor::MiddleRight;
    lines = text.Layout();
    ASSERT_EQ(lines.size(), 2u);
    auto origins = text.LineOrigins(lines);
    // The rect runs from -60 to 60, so right aligned text ends at 60. Two lines of 20 make a block
    // of 40 centred on 0, which puts their origins at y = 20 and y = 0.
    EXPECT_NEAR(origins[0].x + lines[0].width, 60, 1e-3f);
    EXPECT_NEAR(origins[0].y, 20, 1e-3f);
    EXPECT_NEAR(origins[1].y, 0, 1e-3f);
    text.horizontalOverflow = HorizontalWrapMode::Overflow;
    text.SetText("alpha beta gamma delta");
    EXPECT_EQ(text.Layout().size(), 1u);
}

} // namespace
} // namespace engine
