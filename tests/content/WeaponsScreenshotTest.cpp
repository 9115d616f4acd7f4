// The player at the shooting range holding fire with the rifle, in a real window (run under
// xvfb-run; skipped without a display). With KORVANE_SHOT_OUT set the picture is also
// written there (how docs/screenshot.png is made).
#include "content/Weapons.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace content::testing;
using content::RangeLayout;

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
    WindowOptions options = ShotWindow(folder / "weapons.png", 50);
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The tracers: warm, bright, unlit pixels that nothing else in the level has.
    const int tracer = CountPixels(
        *image, [](const Color32& p) { return p.r > 230 && p.g > 170 && p.b < 150 && p.r > p.b + 100; });
    EXPECT_GT(tracer, 30) << "a tracer or a muzzle flash shows";
    KeepShot(options.screenshotPath);
}

} // namespace
