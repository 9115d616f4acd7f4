/*
 * Starts the random teleport on the player's PlayerTP; without one, Run does nothing.
 */
#include "interface/ads/offers/Suicide.h"

#include "character/player/PlayerTP.h"

namespace Korvane {

void Suicide::Run() {
    if (PlayerTP* teleport = PlayerTP::Instance()) teleport->RandomTPWithAdsAsync().Forget(teleport);
}

} // namespace Korvane
