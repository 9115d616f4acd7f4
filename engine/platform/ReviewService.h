#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Permission to show the platform's in-app review flow once.
struct ReviewTicket {
    std::string id;
};

struct ReviewTicketResult {
    std::optional<ReviewTicket> ticket;
    // Why there is no ticket; empty when there is one.
    std::string error;
};

struct ReviewLaunchResult {
    bool ok = false;
    std::string error;
};

// The platform's in-app review flow: ask for a ticket in advance, launch the flow with it when
// the player agrees. Both answers arrive on the main thread in a later frame (never inside the
// call), like those of a real store.
class ReviewService {
public:
    using TicketCallback = std::function<void(const ReviewTicketResult&)>;
    using LaunchCallback = std::function<void(const ReviewLaunchResult&)>;

    virtual ~ReviewService() = default;
    virtual void RequestReviewTicket(TicketCallback callback) = 0;
    virtual void LaunchReview(const ReviewTicket& ticket, LaunchCallback callback) = 0;

    // Called once a frame on the main thread by the Services system: delivers the answers.
    void Update();

protected:
    void Answer(std::function<void()> answer) { _answers.push_back(std::move(answer)); }

private:
    std::vector<std::function<void()>> _answers;
};

// The desktop has no store with an in-app review flow: every request reports that no ticket is
// available, so that the game opens its store page instead.
class NoTicketReviewService final : public ReviewService {
public:
    static constexpr const char* kNoTicket = "In-app review is not available on this platform";

    void RequestReviewTicket(TicketCallback callback) override;
    void LaunchReview(const ReviewTicket& ticket, LaunchCallback callback) override;
};

// A fake for tests that grants tickets and records the launches. Each ticket launches once.
class FakeReviewService final : public ReviewService {
public:
    void RequestReviewTicket(TicketCallback callback) override;
    void LaunchReview(const ReviewTicket& ticket, LaunchCallback callback) override;

    // When false, ticket requests fail like NoTicketReviewService's.
    void SetGrantsTickets(bool grants) { _grants = grants; }
    int ticketRequests() const { return _requests; }
    // The tickets the flow was launched with, in order.
    const std::vector<std::string>& launches() const { return _launches; }

private:
    bool _grants = true;
    int _requests = 0;
    int _issued = 0;
    std::vector<std::string> _unused;
    std::vector<std::string> _launches;
};

} // namespace engine
