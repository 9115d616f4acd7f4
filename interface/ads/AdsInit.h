#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace Korvane::Network {

// The application-wide advertising bootstrap: it keeps the run's advertising switches
// and takes the game's requests for advertisements to the advertising service. The first
// one to wake wins and outlives scene loads.
class AdsInit : public engine::Behaviour {
public:
    static AdsInit* Instance() { return _instance.get(); }

    // Advertisements are on for this run.
    static inline engine::Static<bool> IsAdsEnabled{true};
    // Kept by the service side: an interstitial is loaded.
    static inline engine::Static<bool> IsInterstitialReady{false};

    // Asks the advertising service for an interstitial and returns at once; nothing comes
    // back. Without a bootstrap, or with advertisements off, nothing happens.
    static void ShowInterstitialS();
    static void DemoDisableAds() { IsAdsEnabled = false; }

    void Awake() override;

private:
    static inline engine::SingleInstance<AdsInit> _instance;
};

} // namespace Korvane::Network
