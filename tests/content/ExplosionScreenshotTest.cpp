// A rocket into the barrel row east of the range, in a real window (run under xvfb-run;
// skipped without a display): the row goes off one barrel after the other. With
// KORVANE_SHOT_OUT set the picture is also written there (how
// docs/screenshot-explosion.png is made).
#include "content/Launchers.h"
#include "content/Weapons.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "tests/content/GameSession.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "world/building/AimTarget.h"

using namespace engine;
using namespace content::testing;
using content::BarrelLayout;
using content::RangeLayout;

namespace {

TEST(ExplosionScreenshot, ABarrelRowGoesOffInAWindow) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("explosion-shot");
    GameSession g;
    Prefs::SetString("equipedWeapon", "rocketLauncher");
    g.Boot();
    g.body().SetPosition(RangeLayout::kFiringPoint);
    g.Run(1.5f);
    Vector3 viewOffset = BuildingSystem::AimTarget::T()->position() - g.position();
    viewOffset.y = 0;
    // Where the view meets the ground just past the row's first barrel.
    Vector3 at = BarrelLayout::kChain.front() - viewOffset + Vector3(0, 0, 0.6f);
    at.y = RangeLayout::kFiringPoint.y;
    g.body().SetPosition(at);
    g.Run(1.5f);
    g.input().Press("<Keyboard>/leftCtrl");
    g.Run(0.1f);
    g.input().Release("<Keyboard>/leftCtrl");
    WindowOptions options = ShotWindow(folder / "explosion.png", 45);
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The fireballs: a white-hot yellow, unlit, like nothing else in the level (the grey
    // stone is as blue as it is red, the player's orange far less green, the delivery bay's
    // yellow far less blue); the tone curve keeps full white just under 240.
    const int fire = CountPixels(*image, [](const Color32& p) {
        return p.r > 228 && p.g > 215 && p.b > 110 && p.b < 200 && p.r > p.b + 40;
    });
    EXPECT_GT(fire, 500) << "a fireball shows";
    KeepShot(options.screenshotPath);
}

} // namespace
