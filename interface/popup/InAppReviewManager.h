#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Object.h"
#include "engine/platform/ReviewService.h"
#include "foundation/Korvane.h"

#include <optional>

class RateCollector;
class TweenShowHideScale;

namespace Korvane {

// The prompt that asks the player to rate the game. The platform's review flow is used at
// most once per installation: a ticket is asked for in advance, and when the player agrees
// the flow is launched with it ("rewApi" then records that it was). Without a ticket,
// agreeing opens the game's store page.
class InAppReviewManager : public Behaviour {
public:
    static constexpr const char* kReviewKey = "rewApi";

    Ref<TweenShowHideScale> _reviewCanvas;
    Ref<RateCollector> _rateCollector;

    void Awake() override;
    // Asks for a ticket, unless the flow was launched in an earlier run.
    void RequestReview();
    void OpenReviewCanvas();
    // The player agreed: launch the flow or open the store page, then thank.
    void ShowReview();

    bool callReviewApi() const { return _callReviewApi; }
    bool isReviewLoaded() const { return _isReviewLoaded; }

private:
    Routine RequestTicket();
    Routine LaunchFlow();

    bool _callReviewApi = false;
    bool _isReviewLoaded = false;
    engine::ReviewService* _reviewManager = nullptr;
    std::optional<engine::ReviewTicket> _playReviewInfo;
    std::optional<engine::ReviewTicketResult> _ticketAnswer;
    bool _launchDone = false;
};

} // namespace Korvane
