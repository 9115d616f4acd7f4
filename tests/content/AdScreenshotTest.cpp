// The simulated rewarded ad over the game in a real window (run under xvfb-run; skipped
// without a display): its panel says plainly that it is simulated. With KORVANE_SHOT_OUT set
// the picture is also written there (how docs/screenshot-ad.png is made).
#include "engine/platform/Services.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowRunner.h"
#include "engine/ui/Button.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/SimulatedAdView.h"
#include "interface/ads/offers/RewardedButton.h"
#include "tests/content/GameSession.h"
#include "tests/content/Screenshots.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace content::testing;

namespace {

TEST(AdScreenshot, TheSimulatedAdShowsOverTheGame) {
    if (!ProbeWindow()) GTEST_SKIP() << "no display: a window cannot open here (run under xvfb-run)";
    engine::testing::TempFolder folder("ad-shot");
    GameSession g;
    PlatformConfig config;
    config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
    config.adsEnabled = true;
    Services::Current().SetConfig(config);
    g.Boot();
    auto* view = g.world.world().FindFirstObjectOfType<Korvane::SimulatedAdView>(true);
    ASSERT_NE(view, nullptr);
    auto* ads = dynamic_cast<SimulatedAdService*>(&Services::Current().ads());
    ASSERT_NE(ads, nullptr);
    // The session booted headless; the window comes later, so its panel is put in now.
    ads->SetPresenter(Korvane::SimulatedAdView::MakePresenter(*view));
    ASSERT_TRUE(g.RunUntil([] { return Korvane::Network::AdsInit::IsRewardedReady.get(); }, 15));
    auto* offer = g.world.world().FindFirstObjectOfType<RewardedButton>(true);
    ASSERT_NE(offer, nullptr);
    offer->_button->Press();
    ASSERT_TRUE(view->isShowing());

    WindowOptions options = ShotWindow(folder / "ad.png", 30);
    ASSERT_EQ(RunWindowed(g.world.world(), options), 0);
    auto image = Texture::Load(options.screenshotPath);
    ASSERT_TRUE(image);
    // The panel covers the game: most of the picture is its dark backdrop.
    const int dark = CountPixels(*image, [](const Color32& p) { return p.r < 40 && p.g < 40 && p.b < 50; });
    EXPECT_GT(dark, static_cast<int>(image->pixels().size()) / 2);
    KeepShot(options.screenshotPath);
}

} // namespace
