#pragma once

namespace content {

// The simulated ad's full-screen panel, kept across scene loads (boot scene).
void BuildSimulatedAdView();
// The ad-break pacer and its panel (game scene).
void BuildAdBreak();
// The HUD's reward offers: a rewarded unlock of the first locked weapon and a delayed unlock
// of the next locked item, with their labels (game scene, after the item registry).
void BuildRewardOffers();

} // namespace content
