#include "interface/popup/InAppReviewManager.h"

#include "engine/async/Waits.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "interface/popup/RateCollector.h"
#include "interface/popup/TweenShowHideScale.h"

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

// The answers land in members through a weak handle (one may come after the prompt is gone);
// the waits test them through `this`, which the routine cannot outlive.
Routine InAppReviewManager::RequestTicket() {
    Log::Info("Request review");
    _ticketAnswer.reset();
    Ref<InAppReviewManager> self(this);
    _reviewManager->RequestReviewTicket([self](const ReviewTicketResult& result) {
        if (InAppReviewManager* manager = self.get()) manager->_ticketAnswer = result;
    });
    co_await Until([this] { return _ticketAnswer.has_value(); });
    if (_ticketAnswer->ticket && _ticketAnswer->error.empty()) {
        _playReviewInfo = _ticketAnswer->ticket;
        _isReviewLoaded = true;
    }
}

Routine InAppReviewManager::LaunchFlow() {
    // Stored first: a flow that fails still counts as shown, so it is never asked again.
    Prefs::SetInt(kReviewKey, 1);
    Prefs::Save();
    _launchDone = false;
    Ref<InAppReviewManager> self(this);
    _reviewManager->LaunchReview(*_playReviewInfo, [self](const ReviewLaunchResult&) {
        if (InAppReviewManager* manager = self.get()) manager->_launchDone = true;
    });
    co_await Until([this] { return _launchDone; });
    _playReviewInfo.reset();
    _isReviewLoaded = false;
}

} // namespace Korvane
