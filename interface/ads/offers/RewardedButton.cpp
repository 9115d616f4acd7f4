/*
 * A click asks AdsInit for a rewarded ad, and GetReward runs later as its callback.
 */
#include "interface/ads/offers/RewardedButton.h"

#include "engine/ui/Button.h"
#include "foundation/data/AnalyticsSender.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/OnRewardedStatic.h"

using namespace engine;

void RewardedButton::Awake() {
    if (_button) _click = _button->onClick.AddListener(this, [this] { Interact(); });
}

void RewardedButton::OnDestroy() {
    if (_button) _button->onClick.RemoveListener(_click);
}

void RewardedButton::Interact() {
    Korvane::Network::AdsInit::ShowRewardedS(this, [this] { GetReward(); });
}

void RewardedButton::GetReward() {
    // The hub hears the item first, then analytics, with reward_medkit for the id medkit, and the
    // button's own listeners last.
    OnRewardedStatic::OnGet->Invoke(ItemId);
    Korvane::Network::AnalyticsSender::SendEvent("reward_" + ItemId);
    OnRewarded.Invoke();
}
