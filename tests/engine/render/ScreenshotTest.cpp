// Draws a real frame in a window (CI runs the suite under xvfb-run with Mesa on the
// CPU) and reads the PNG back.
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace engine {
namespace {

// Opens a real 320 x 240 window and attaches it to the render system. Without a display SetUp
// skips, and the test body does not run.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        WindowSettings settings;
        settings.title = "screenshot test";
        settings.width = 320;
        settings.height = 240;
        // Without vsync the frames do not wait for the display, which keeps the tests quick.
        settings.vsync = false;
        if (!window.Open(settings))
            GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
        ASSERT_TRUE(world.world().System<RenderSystem>().AttachWindow(window));
    }

    // A red box in front of the camera on a grey floor.
    void BuildScene() {
        GameObject& cameraObject = world.Create("Main Camera");
        cameraObject.SetTag(Camera::kMainCameraTag);
        camera = &cameraObject.AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        // Blue dominates the background, so a pixel that misses both box and floor passes neither
        // IsRed nor IsGrey.
        camera->SetBackgroundColor(Color(0.1f, 0.1f, 0.3f));
        cameraObject.transform().SetPosition(Vector3(0, 1.5f, -4));
        // The camera looks at the middle of the box, which puts the box at the centre of the
        // image, where the tests sample it.
        cameraObject.transform().LookAt(Vector3(0, 0.6f, 0));

        GameObject& sun = world.Create("Sun");
        sun.AddComponent<Light>().intensity = 0.8f;
        sun.transform().SetEulerAngles(Vector3(50, -30, 0));

        GameObject& floor = CreatePrimitive(PrimitiveType::Plane, "Floor", nullptr,
                                            Material::Create(ShaderKind::Lit, Color(0.5f, 0.5f, 0.5f)));
        // The floor is enlarged so that it fills the lower edge of the image at every sampled
        // column.
        floor.transform().SetLocalScale(Vector3(3, 1, 3));
        GameObject& box = CreatePrimitive(PrimitiveType::Cube, "Box", nullptr,
                                          Material::Create(ShaderKind::Lit, Color::red));
        box.transform().SetPosition(Vector3(0, 0.6f, 0));
    }

    // The frame after the next one, as a PNG read back from disk.
    std::shared_ptr<Texture> Shoot() {
        // The process id in the name keeps test runs that share a temp directory from overwriting
        // each other's file.
        auto path = std::filesystem::temp_directory_path() / fmt::format("korvane-shot-{}.png", ::getpid());
        bool written = false;
        // The callback writes to a local by reference, so it has to run during the single frame
        // below, before this function returns.
        world.world().System<RenderSystem>().CaptureScreenshot(path, [&](bool ok) { written = ok; });
        world.Frames(1);
        // A failed capture gives null, so callers check the pointer before they read pixels.
        if (!written) return nullptr;
        auto image = Texture::Load(path);
        std::filesystem::remove(path);
        return image;
    }

    // The limits are loose because lighting and shading change the exact red; only a clear lead
    // over green and blue counts.
    static bool IsRed(const Color32& c) { return c.r > 100 && c.g < 40 && c.b < 40; }
    // Grey means neighbouring channels differ by at most 6: (120, 124, 118) passes, (120, 130,
    // 120) does not. The lower limit on red keeps black from counting as grey.
    static bool IsGrey(const Color32& c) {
        return c.r > 40 && std::abs(c.r - c.g) <= 6 && std::abs(c.g - c.b) <= 6;
    }

    testing::TestWorld world;
    Window window;
    Camera* camera = nullptr;
};

// At full resolution and at half (the 3D image is stretched to the window).
class RenderScales : public WindowFixture, public ::testing::WithParamInterface<float> {};

TEST_P(RenderScales, RedBoxOnGreyFloorShowsInTheScreenshot) {
    BuildScene();
    world.world().System<RenderSystem>().SetRenderScale(GetParam());
    world.Frames(2);
    auto image = Shoot();
    ASSERT_TRUE(image);
    // The screenshot has the window's size whatever the render scale is; at 0.5 the smaller 3D
    // image is stretched to fill it.
    EXPECT_EQ(image->width(), 320);
    EXPECT_EQ(image->height(), 240);
    // Texture rows run bottom-up: y = height / 2 is the centre, small y the bottom.
    Color32 centre = image->GetPixel(160, 120);
    EXPECT_TRUE(IsRed(centre)) << int(centre.r) << "," << int(centre.g) << "," << int(centre.b);
    // Row 12 lies near the bottom edge. The three columns cover left, middle and right, so a
    // shifted or partly filled image would show.
    for (int x : {40, 160, 280}) {
        Color32 low = image->GetPixel(x, 12);
        EXPECT_TRUE(IsGrey(low)) << "x " << x << ": " << int(low.r) << "," << int(low.g) << "," << int(low.b);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, RenderScales, ::testing::Values(1.0f, 0.5f));

TEST_F(WindowFixture, ACameraDrawsIntoARenderTexture) {
    BuildScene();
    auto target = RenderTexture::Create(64, 48);
    // Three colours tell the sources apart: blue is this clear, black the monitor camera's
    // background and red the box.
    target->Clear(Color::blue);
    GameObject& second = world.Create("Monitor Camera");
    auto& monitor = second.AddComponent<Camera>();
    monitor.SetTargetTexture(target);
    monitor.SetClearFlags(CameraClearFlags::SolidColor);
    monitor.SetBackgroundColor(Color::black);
    // This camera looks straight ahead at the height of the box's centre, so the box covers the
    // middle pixel (32, 24) of the 64 x 48 target.
    second.transform().SetPosition(Vector3(0, 0.6f, -3));
    EXPECT_EQ(target->GetPixel(32, 24), Color32(0, 0, 255, 255)) << "cleared on the CPU at once";
    world.Frames(2);
    // What a camera drew has to be read back before GetPixel can see it, unlike a clear, which
    // shows at once.
    ASSERT_TRUE(target->ReadBack());
    EXPECT_TRUE(IsRed(target->GetPixel(32, 24)));
    // Rows run bottom-up here too, so y = 46 of 48 is close to the top edge.
    EXPECT_EQ(target->GetPixel(1, 46), Color32(0, 0, 0, 255)) << "its own background above the floor";
    EXPECT_GT(target->contentVersion(), 1u);

    // A clear between frames shows until a camera draws again.
    monitor.SetEnabled(false);
    target->Clear(Color::green);
    // The main camera still draws, but into the window. With the monitor camera off, nothing
    // covers the green.
    world.Frames(1);
    ASSERT_TRUE(target->ReadBack());
    EXPECT_EQ(target->GetPixel(32, 24), Color32(0, 255, 0, 255));
}

TEST_F(WindowFixture, OutlinedRenderersGetARimOfTheOutlineColour) {
    BuildScene();
    auto& outline = world.Create("Highlight").AddComponent<OutlineHighlight>();
    outline.color = Color::green;
    outline.width = 4;
    // BuildScene keeps no reference to the box, so it is looked up by name.
    GameObject* box = world.world().FindObjectByName("Box");
    ASSERT_TRUE(box);
    outline.Add(*box->GetComponent<MeshRenderer>());
    world.Frames(1);
    auto image = Shoot();
    ASSERT_TRUE(image);
    // Counts almost pure green pixels, which neither the red box, the grey floor nor the blue
    // background can supply. The limit of 100 is far below a full rim, so small differences in
    // drawing don't matter.
    int green = 0;
    for (const Color32& c : image->pixels())
        green += (c.g > 200 && c.r < 60 && c.b < 60) ? 1 : 0;
    EXPECT_GT(green, 100);
    EXPECT_TRUE(IsRed(image->GetPixel(160, 120))) << "the outline goes around, not over";
    // The same count must drop to zero without targets, which also proves that the green came from
    // the outline.
    outline.Clear();
    world.Frames(1);
    image = Shoot();
    ASSERT_TRUE(image);
    green = 0;
    for (const Color32& c : image->pixels())
        green += (c.g > 200 && c.r < 60 && c.b < 60) ? 1 : 0;
    EXPECT_EQ(green, 0);
}

} // namespace
} // namespace engine
