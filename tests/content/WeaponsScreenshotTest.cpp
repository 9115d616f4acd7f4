// The player at the shooting range holding fire with the rifle, in a real window (run under
// xvfb-run; skipped without a display). With KORVANE_SHOT_OUT set the picture is also
// written there (how docs/screenshot.png is made).
#include "content/Weapons.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>

using namespace engine;
using content::RangeLayout;
using content::testing::GameSession;

namespace {

TEST(WeaponsScreenshot, TheRifleFiresTracersAtTheRangeInAWindow) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("weapons-shot");
    GameSession g;
    Prefs::SetString("equipedWeapon", "rifle");
    g.Boot();
    g.body().SetPosition(RangeLayout::kFiringPoint + Vector3(0.3f, 0, 2));
    g.Run(1.5f);
    g.input().Press("<Keyboard>/leftCtrl");
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    options.frames = 50;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.screenshotPath = folder / "weapons.png";
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The tracers: warm, bright, unlit pixels that nothing else in the level has.
    int tracer = 0;
    for (const Color32& p : image->pixels())
        tracer += p.r > 230 && p.g > 170 && p.b < 150 && p.r > p.b + 100;
    EXPECT_GT(tracer, 30) << "a tracer or a muzzle flash shows";
    if (const char* out = std::getenv("KORVANE_SHOT_OUT"))
        std::filesystem::copy_file(options.screenshotPath, out,
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
