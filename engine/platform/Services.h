#pragma once

#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/ExternalLinks.h"
#include "engine/platform/LocalizationTable.h"
#include "engine/platform/PlatformConfig.h"
#include "engine/platform/ReviewService.h"

#include <memory>
#include <vector>

namespace engine {

// The world's outside services, each behind its interface and replaceable (tests put fakes in
// before anything subscribes to the one they replace). A fresh world starts with what is safe
// everywhere: an empty configuration (offline, ads off), the simulated ad service, analytics
// kept in memory only, a review flow without tickets and links that are handed to the desktop
// (logged when headless). The game calls UseGameSetup() once at start-up.
class Services final : public WorldSystem {
public:
    explicit Services(World&);
    ~Services() override;
    static Services& Current() { return World::Current().System<Services>(); }

    // Reads config.json (defaults and the persistent override) and appends analytics to
    // analytics.jsonl of the persistent data folder.
    void UseGameSetup();

    const PlatformConfig& config() const { return _config; }
    void SetConfig(PlatformConfig config) { _config = std::move(config); }

    LocalizationTable& localization() { return _localization; }

    AdService& ads() { return *_ads; }
    AnalyticsService& analytics() { return *_analytics; }
    ReviewService& review() { return *_review; }
    ExternalLinks& links() { return *_links; }

    // Each returns the service it installed. The one it replaces lives on until the end of the
    // frame, so a service may be replaced from inside one of its own reports.
    template <class T>
    T& SetAds(std::unique_ptr<T> service) {
        return Install(_ads, std::move(service));
    }
    template <class T>
    T& SetAnalytics(std::unique_ptr<T> service) {
        return Install(_analytics, std::move(service));
    }
    template <class T>
    T& SetReview(std::unique_ptr<T> service) {
        return Install(_review, std::move(service));
    }
    template <class T>
    T& SetLinks(std::unique_ptr<T> service) {
        return Install(_links, std::move(service));
    }

    // Starts the ad service with the configured ad units. When the configuration has no valid
    // pair the ads stay off: logged, and false.
    bool InitializeAds();

    // Once a frame after Update: each service delivers what is due (real-time ad timers, review
    // answers) on the main thread.
    void OnAfterUpdate() override;
    void OnEndOfFrame() override { _retired.clear(); }

private:
    struct Retired {
        virtual ~Retired() = default;
    };
    template <class Base>
    struct RetiredService final : Retired {
        explicit RetiredService(std::unique_ptr<Base> held) : service(std::move(held)) {}
        std::unique_ptr<Base> service;
    };
    template <class Base, class T>
    T& Install(std::unique_ptr<Base>& slot, std::unique_ptr<T> service) {
        T& installed = *service;
        if (slot) _retired.push_back(std::make_unique<RetiredService<Base>>(std::move(slot)));
        slot = std::move(service);
        return installed;
    }

    PlatformConfig _config;
    LocalizationTable _localization;
    std::unique_ptr<AdService> _ads;
    std::unique_ptr<AnalyticsService> _analytics;
    std::unique_ptr<ReviewService> _review;
    std::unique_ptr<ExternalLinks> _links;
    std::vector<std::unique_ptr<Retired>> _retired;
};

} // namespace engine
