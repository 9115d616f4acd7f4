// The game scene as a player first sees it (run under xvfb-run; skipped without a display).
#include "content/Content.h"
#include "content/Skins.h"
#include "engine/camera/CameraTargetFade.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;
using namespace content::testing;

namespace {

bool Near(const Color32& pixel, const Color& colour, int tolerance) {
    auto channel = [&](uint8_t value, float wanted) {
        return std::abs(static_cast<int>(value) - static_cast<int>(std::lround(wanted * 255))) <= tolerance;
    };
    return channel(pixel.r, colour.r) && channel(pixel.g, colour.g) && channel(pixel.b, colour.b);
}

float Brightness(const Color32& pixel) {
    return (pixel.r + pixel.g + pixel.b) / (3.0f * 255);
}

TEST(Screenshot, After120FramesTheCharacterStandsInTheLowerMiddleOfTheLitLevel) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("shot");
    engine::testing::TestWorld world;
    content::RegisterAll();
    world.world().LoadScene(content::kBootScene);
    WindowOptions options = ShotWindow(folder / "game.png", 120, 640, 360);
    ASSERT_EQ(RunWindowed(world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    const int width = image->width(), height = image->height();

    // The character: the pixels of its orange, lit or in shade (the hue stays, the level
    // has none like it). Rows run bottom-up.
    double sumX = 0, sumY = 0;
    int count = 0;
    int lit = 0, ground = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color32& pixel = image->pixels()[static_cast<size_t>(y * width + x)];
            const bool orange = pixel.r > 120 && pixel.r > pixel.g * 1.6f && pixel.g > pixel.b * 2.0f;
            if (orange) {
                sumX += x;
                sumY += y;
                ++count;
            }
            if (y < height / 2 && !orange) {
                ++ground;
                if (Brightness(pixel) > 0.2f) ++lit;
            }
        }
    }
    ASSERT_GT(count, width * height / 200) << "the character shows";
    const double cx = sumX / count / width, cy = sumY / count / height;
    EXPECT_GT(cx, 0.35);
    EXPECT_LT(cx, 0.65);
    EXPECT_LT(cy, 0.5) << "in the lower half";
    EXPECT_GT(cy, 0.05);
    // The level around it is lit: the lower half is the lit floor and props, not black.
    EXPECT_GT(lit, ground * 9 / 10);
    // The sky above the horizon.
    const Color32& top = image->pixels()[static_cast<size_t>((height - 2) * width + width / 2)];
    EXPECT_TRUE(Near(top, Color(0.55f, 0.7f, 0.88f, 1), 12))
        << "sky " << int(top.r) << " " << int(top.g) << " " << int(top.b);
}

// Backed into the south wall: the camera stays in the room and the body close to it fades.
// With KORVANE_SHOT_DIR set the picture is kept there as wall.png (for the docs).
TEST(Screenshot, BackedIntoAWallTheBodyFadesAndTheViewStaysInTheRoom) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("wall");
    content::testing::GameSession g;
    content::RegisterAll();
    g.world.world().LoadScene(content::kBootScene);
    WindowOptions options = ShotWindow(folder / "wall.png", 150, 640, 360);
    float fade = 1;
    options.afterFrame = [&](int frame) {
        if (frame == 40 || frame == 80) {
            if (auto* character = g.world.world().FindFirstObjectOfType<Korvane::CharacterController>())
                character->rigidbody()->SetPosition(Vector3(8, 1, -19.3f));
        }
        if (Camera* camera = Camera::main()) {
            if (auto* f = camera->GetComponent<CameraTargetFade>()) fade = f->fade();
        }
    };
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    EXPECT_LT(fade, 1.0f) << "the camera is close to the body";
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The room, not the outside of the wall: the top row is sky, the bottom the floor.
    const int width = image->width(), height = image->height();
    const Color32& top = image->pixels()[static_cast<size_t>((height - 2) * width + width / 4)];
    EXPECT_GT(top.b, top.r) << "sky " << int(top.r) << " " << int(top.g) << " " << int(top.b);
    if (const char* keep = std::getenv("KORVANE_SHOT_DIR"))
        std::filesystem::copy_file(options.screenshotPath, std::filesystem::path(keep) / "wall.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
