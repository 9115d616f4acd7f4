#pragma once

#include "engine/core/TimeSpan.h"

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;
    // The world's UTC clock and its real seconds since start-up when the event was sent.
    DateTime time;
    double realtime = 0;
};

// Where the game reports notable moments. Sending never fails from the caller's side and
// returns at once.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Send(std::string_view name, AnalyticsParams params = {}) = 0;
    // Called once a frame on the main thread by the Services system.
    virtual void Update() {}
};

// Keeps every event in memory (the newest kMaxKept) and, given a file, appends each one to it as
// one line of JSON:
//   {"event":"Death","time":"2026-06-01T12:00:00.000Z","realtime":12.5,"params":{"item":"rifle"}}
// Text that is not valid UTF-8 is written with U+FFFD in its place, so every line parses.
class JsonLinesAnalytics final : public AnalyticsService {
public:
    static constexpr size_t kMaxKept = 10000;
    static constexpr std::string_view kFileName = "analytics.jsonl";

    // No file: memory only.
    explicit JsonLinesAnalytics(std::filesystem::path file = {});

    void Send(std::string_view name, AnalyticsParams params = {}) override;

    const std::deque<AnalyticsEvent>& Events() const { return _events; }
    void ClearEvents() { _events.clear(); }
    const std::filesystem::path& file() const { return _file; }

    static std::string ToJsonLine(const AnalyticsEvent& event);

private:
    void Append(const std::string& line);

    std::filesystem::path _file;
    std::deque<AnalyticsEvent> _events;
    bool _reportedFailure = false;
};

} // namespace engine
