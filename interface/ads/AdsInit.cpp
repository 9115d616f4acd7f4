#include "interface/ads/AdsInit.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"

using namespace engine;

namespace Korvane::Network {

void AdsInit::Awake() {
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
    World::Current().DontDestroyOnLoad(gameObject());
}

void AdsInit::ShowInterstitialS() {
    if (!IsAdsEnabled || !Instance()) return;
    Services::Current().ads().ShowInterstitial();
}

} // namespace Korvane::Network
