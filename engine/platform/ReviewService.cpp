/*
 * Requests become closures queued through Answer, and Update runs them later, so a callback is
 * never entered from inside the call that asked. The fake settles each outcome at call time and
 * keeps a list of unused ticket ids that links its two calls: a request adds an id, a launch
 * consumes it.
 */
#include "engine/platform/ReviewService.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

void ReviewService::Update() {
    // Answers may ask again; those are answered in the next frame.
    auto answers = std::move(_answers);
    // A moved-from vector is valid but not guaranteed empty, so it is cleared before answers push
    // new entries.
    _answers.clear();
    for (auto& answer : answers)
        answer();
}

// ---- NoTicketReviewService ----------------------------------------------------------------------

void NoTicketReviewService::RequestReviewTicket(TicketCallback callback) {
    Log::Info("In-app review requested: not available here, the store page is used instead");
    Answer([callback = std::move(callback)] {
        if (callback) callback(ReviewTicketResult{std::nullopt, kNoTicket});
    });
}

void NoTicketReviewService::LaunchReview(const ReviewTicket&, LaunchCallback callback) {
    Answer([callback = std::move(callback)] {
        if (callback) callback(ReviewLaunchResult{false, kNoTicket});
    });
}

// ---- FakeReviewService --------------------------------------------------------------------------

void FakeReviewService::RequestReviewTicket(TicketCallback callback) {
    ++_requests;
    ReviewTicketResult result;
    if (_grants) {
        // Only grants advance _issued: a grant, a refusal and another grant give ids ending in 1
        // and 2, with _requests at 3.
        result.ticket = ReviewTicket{fmt::format("fake-review-ticket-{}", ++_issued)};
        _unused.push_back(result.ticket->id);
    } else {
        result.error = NoTicketReviewService::kNoTicket;
    }
    Answer([callback = std::move(callback), result = std::move(result)] {
        if (callback) callback(result);
    });
}

void FakeReviewService::LaunchReview(const ReviewTicket& ticket, LaunchCallback callback) {
    ReviewLaunchResult result;
    auto unused = std::find(_unused.begin(), _unused.end(), ticket.id);
    if (unused != _unused.end()) {
        // Consuming the id now, not in the answer, makes a second launch fail even before the
        // first is answered.
        _unused.erase(unused);
        _launches.push_back(ticket.id);
        result.ok = true;
    } else {
        result.error = fmt::format("The review ticket \"{}\" was not issued or was already used", ticket.id);
    }
    Answer([callback = std::move(callback), result = std::move(result)] {
        if (callback) callback(result);
    });
}

} // namespace engine
