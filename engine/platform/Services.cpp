/*
 * Wires up the default services, swaps in the game's configuration and analytics, and drives the
 * per-frame updates. UseGameSetup has to come before InitializeAds, because the configuration of a
 * fresh world leaves ads off.
 */
#include "engine/platform/Services.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#include <fmt/format.h>

namespace engine {

Services::Services(World&)
    : _ads(std::make_unique<SimulatedAdService>()), _analytics(std::make_unique<JsonLinesAnalytics>()),
      _review(std::make_unique<NoTicketReviewService>()), _links(std::make_unique<DesktopExternalLinks>()) {}

Services::~Services() = default;

void Services::UseGameSetup() {
    _config = PlatformConfig::Load();
    // The in-memory analytics replaced here is retired, not destroyed, until the frame ends.
    SetAnalytics(
        std::make_unique<JsonLinesAnalytics>(Paths::PersistentDataPath() / JsonLinesAnalytics::kFileName));
    Log::Info(_config.online() ? "Remote sheets: online"
                               : "Remote sheets: offline (no sheet URL template is set)");
}

bool Services::InitializeAds() {
    if (!_config.adsEnabled) {
        Log::Info("Ads are off: the configuration has no valid pair of ad unit ids");
        return false;
    }
    _ads->Initialize(_config.adUnits);
    return true;
}

void Services::OnAfterUpdate() {
    _ads->Update();
    _analytics->Update();
    // Review callbacks run last, after ads and analytics have updated.
    _review->Update();
}

} // namespace engine
