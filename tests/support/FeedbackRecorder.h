#pragma once

#include "engine/feedback/FeedbackPlayer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// Records what every feedback player reports while it lives: sequences played, stopped,
// reset and completed, and each entry as it starts (with the position and the intensity).
class FeedbackRecorder {
public:
    FeedbackRecorder() {
        _connection = FeedbackPlayer::Events().Add([this](const FeedbackEvent& e) { _events.push_back(e); });
    }
    ~FeedbackRecorder() { FeedbackPlayer::Events().Remove(_connection); }
    FeedbackRecorder(const FeedbackRecorder&) = delete;
    FeedbackRecorder& operator=(const FeedbackRecorder&) = delete;

    const std::vector<FeedbackEvent>& events() const { return _events; }
    // The entries that started, as "Kind" or "Kind:label", in order.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const FeedbackEvent& e : _events) {
            if (e.kind != FeedbackEventKind::EntryPlayed) continue;
            out.push_back(e.entryLabel.empty() ? e.entryKind : e.entryKind + ":" + e.entryLabel);
        }
        return out;
    }
    int Count(FeedbackEventKind kind, std::string_view object = {}) const {
        return static_cast<int>(std::count_if(_events.begin(), _events.end(), [&](const FeedbackEvent& e) {
            return e.kind == kind && (object.empty() || e.object == object);
        }));
    }
    void Clear() { _events.clear(); }

private:
    Connection _connection;
    std::vector<FeedbackEvent> _events;
};

} // namespace engine::testing
