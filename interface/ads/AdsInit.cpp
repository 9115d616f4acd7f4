#include "interface/ads/AdsInit.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Services.h"

using namespace engine;

namespace Korvane::Network {

void AdsInit::Awake() {
    if (AdsInit* first = Instance(); first && first != this) {
        Object::Destroy(gameObject());
    } else {
        _instance = Ref<AdsInit>(this);
    }
    World::Current().DontDestroyOnLoad(gameObject());
}

void AdsInit::ShowInterstitialS() {
    if (!IsAdsEnabled || !Instance()) return;
    Services::Current().ads().ShowInterstitial();
}

} // namespace Korvane::Network
