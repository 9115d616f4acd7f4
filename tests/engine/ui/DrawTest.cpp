// The interface painted over a real frame (CI runs the suite under xvfb-run).
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace engine {
namespace {

// Opens a 400 x 300 window with a black background and an empty canvas, then lets a test read back
// the pixels of a real frame.
class DrawnInterface : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSettings settings;
        settings.width = 400;
        settings.height = 300;
        // Without vsync a frame need not wait for the display.
        settings.vsync = false;
        // Skipping in SetUp also keeps the test body from running, so the body never meets a null
        // canvas.
        if (!window.Open(settings))
            GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
        ASSERT_TRUE(world.world().System<RenderSystem>().AttachWindow(window));
        auto& camera = world.Create("Camera").AddComponent<Camera>();
        camera.SetClearFlags(CameraClearFlags::SolidColor);
        camera.SetBackgroundColor(Color::black);
        canvas = &CreateUIObject("HUD").AddComponent<Canvas>();
    }
    // Anchors and pivot all sit at the bottom left, so the position is the object's lower left
    // corner measured from that of its parent.
    RectTransform& Place(GameObject& object, const Vector2& position, const Vector2& size) {
        RectTransform& rect = GetRectTransform(object);
        rect.SetAnchors(Vector2::zero, Vector2::zero);
        rect.SetPivot(Vector2::zero);
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    }
    std::shared_ptr<Texture> Shoot() {
        // The process id keeps test runs that share the temp directory from overwriting each
        // other's picture.
        auto path = std::filesystem::temp_directory_path() / fmt::format("korvane-ui-{}.png", ::getpid());
        bool written = false;
        // The capture is only requested here; the next frame draws the picture and the callback
        // reports whether it was written. On failure the result is null.
        world.world().System<RenderSystem>().CaptureScreenshot(path, [&](bool ok) { written = ok; });
        world.Frames(1);
        if (!written) return nullptr;
        auto image = Texture::Load(path);
        std::filesystem::remove(path);
        return image;
    }
    testing::TestWorld world;
    Window window;
    Canvas* canvas = nullptr;
};

TEST_F(DrawnInterface, ImagesRawImagesAndTextShowWhereTheirRectsAre) {
    GameObject& bar = CreateUIObject("Bar", &canvas->transform());
    Place(bar, Vector2(20, 20), Vector2(100, 40));
    auto& image = bar.AddComponent<Image>();
    image.color = Color::green;
    image.type = Image::Type::Filled;
    image.fillMethod = Image::FillMethod::Horizontal;
    // Half of a 100 wide bar that begins at x = 20 is green up to x = 70, so the checks at x = 40
    // and x = 100 fall on either side of the edge.
    image.SetFillAmount(0.5f);

    auto video = RenderTexture::Create(8, 8);
    video->Clear(Color::blue);
    GameObject& screen = CreateUIObject("Video", &canvas->transform());
    Place(screen, Vector2(200, 150), Vector2(80, 80));
    screen.AddComponent<RawImage>().SetTexture(video);

    GameObject& label = CreateUIObject("Label", &canvas->transform());
    Place(label, Vector2(20, 200), Vector2(300, 60));
    auto& text = label.AddComponent<Text>();
    text.SetText("WWWWWWWW");
    text.fontSize = 40;

    world.Frames(1);
    auto shot = Shoot();
    ASSERT_TRUE(shot);
    // The texture's rows run bottom-up, like the interface's y.
    EXPECT_EQ(shot->GetPixel(40, 40), Color32(0, 255, 0, 255));
    EXPECT_EQ(shot->GetPixel(100, 40), Color32(0, 0, 0, 255)) << "beyond the fill";
    EXPECT_EQ(shot->GetPixel(240, 190), Color32(0, 0, 255, 255));
    // The video covers x 200 to 280 and y 150 to 230 and so overlaps the label's rect. Counting
    // red leaves its blue pixels out.
    int lit = 0;
    for (int y = 200; y < 260; ++y)
        for (int x = 20; x < 320; ++x)
            lit += shot->GetPixel(x, y).r > 128 ? 1 : 0;
    EXPECT_GT(lit, 500) << "the text's glyphs";
    // This point lies outside all three rects and must show the camera's background.
    EXPECT_EQ(shot->GetPixel(350, 100), Color32(0, 0, 0, 255));
}

} // namespace
} // namespace engine
