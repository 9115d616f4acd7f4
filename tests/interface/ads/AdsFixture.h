#pragma once

#include "engine/core/GameObject.h"
#include "engine/platform/Services.h"
#include "interface/ads/AdsInit.h"
#include "tests/support/TestWorld.h"

#include <memory>

namespace Korvane::testing {

// A world whose advertising bootstrap runs on the scripted ad service and has passed its
// start-up wait: the service is initialised, nothing is loaded yet.
struct AdsFixture {
    engine::testing::TestWorld world;
    engine::ScriptedAdService* ads = nullptr;
    Network::AdsInit* bootstrap = nullptr;

    AdsFixture() {
        engine::PlatformConfig config;
        config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
        config.adsEnabled = true;
        engine::Services::Current().SetConfig(config);
        ads = &engine::Services::Current().SetAds(std::make_unique<engine::ScriptedAdService>());
        bootstrap = &world.Create("AdsInit").AddComponent<Network::AdsInit>();
        world.Seconds(3.1f);
        ads->ReportInitialized();
    }

    void LoadRewarded() { ads->ReportLoaded(engine::AdKind::Rewarded); }
    // The player watched the rewarded ad to its end.
    void Earn() { ads->ReportEarned(); }
};

} // namespace Korvane::testing
