#include "interface/popup/InAppReviewManager.h"

#include "engine/async/Waits.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "interface/popup/RateCollector.h"
#include "interface/popup/TweenShowHideScale.h"

#include <memory>

namespace Korvane {

void InAppReviewManager::Awake() {
    _callReviewApi = !Prefs::HasKey(kReviewKey);
    _reviewManager = &Services::Current().review();
}

void InAppReviewManager::RequestReview() {
    if (_callReviewApi) StartRoutine(RequestTicket());
}

void InAppReviewManager::OpenReviewCanvas() {
    if (TweenShowHideScale* canvas = _reviewCanvas.get()) canvas->Show();
}

void InAppReviewManager::ShowReview() {
    if (_isReviewLoaded) {
        StartRoutine(LaunchFlow());
    } else {
        Services::Current().links().OpenUrl(Services::Current().config().storePageUrl);
    }
    if (RateCollector* collector = _rateCollector.get()) collector->SayThanks();
}

Routine InAppReviewManager::RequestTicket() {
    Log::Info("Request review");
    auto answer = std::make_shared<std::optional<ReviewTicketResult>>();
    _reviewManager->RequestReviewTicket([answer](const ReviewTicketResult& result) { *answer = result; });
    co_await Until([answer] { return answer->has_value(); });
    if ((*answer)->ticket && (*answer)->error.empty()) {
        _playReviewInfo = (*answer)->ticket;
        _isReviewLoaded = true;
    }
}

Routine InAppReviewManager::LaunchFlow() {
    // Stored first: a flow that fails still counts as shown, so it is never asked again.
    Prefs::SetInt(kReviewKey, 1);
    Prefs::Save();
    const ReviewTicket ticket = *_playReviewInfo;
    auto done = std::make_shared<bool>(false);
    _reviewManager->LaunchReview(ticket, [done](const ReviewLaunchResult&) { *done = true; });
    co_await Until([done] { return *done; });
    _playReviewInfo.reset();
    _isReviewLoaded = false;
}

} // namespace Korvane
