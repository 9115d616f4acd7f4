/*
 * Agree leaves the panel open while the ad runs; the reward callback, owned by the panel, hides
 * it.
 */
#include "interface/ads/PurchasePanelRewarded.h"

#include "engine/core/GameObject.h"
#include "interface/ads/AdsInit.h"

using namespace engine;

namespace Korvane {

void PurchasePanelRewarded::Agree() {
    Network::AdsInit::ShowRewardedS(this, [this] { gameObject().SetActive(false); });
}

void PurchasePanelRewarded::Close() {
    gameObject().SetActive(false);
}

} // namespace Korvane
