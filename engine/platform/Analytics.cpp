/*
 * Keeps recent analytics events in memory and, when given a path, also appends each one to a file
 * as a line of JSON. Send stamps the event, ToJsonLine formats it and Append writes it, opening
 * and closing the file every time. A file error is logged once and never stops the recording in
 * memory.
 */
#include "engine/platform/Analytics.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

JsonLinesAnalytics::JsonLinesAnalytics(fs::path file) : _file(std::move(file)) {}

void JsonLinesAnalytics::Send(std::string_view name, AnalyticsParams params) {
    AnalyticsEvent event;
    event.name = std::string(name);
    event.params = std::move(params);
    // Without a current world, the system clock supplies the time.
    event.time = World::HasCurrent() ? Time::UtcNow() : DateTime::UtcNowSystem();
    event.realtime = Time::realtimeAsDouble();
    if (!_file.empty()) Append(ToJsonLine(event));
    // Moved only after the line is built, since the move empties `event`.
    _events.push_back(std::move(event));
    // The oldest event goes first, so no more than kMaxKept remain after a call.
    if (_events.size() > kMaxKept) _events.pop_front();
}

std::string JsonLinesAnalytics::ToJsonLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["event"] = event.name;
    const DateTime& t = event.time;
    // Zero padding fixes the width of the fields: millisecond 7 becomes .007.
    line["time"] = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", t.Year(), t.Month(), t.Day(),
                               t.Hour(), t.Minute(), t.Second(), t.Millisecond());
    line["realtime"] = event.realtime;
    auto& params = line["params"] = nlohmann::ordered_json::object();
    // A repeated key keeps its last value, as a map would.
    for (const auto& [key, value] : event.params)
        params[key] = value;
    // Indent -1 keeps the object on one line, and JSON escapes line breaks inside strings. Invalid
    // UTF-8 is replaced rather than making dump throw.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalytics::Append(const std::string& line) {
    auto fail = [&](std::string_view what) {
        // One line per session is enough: the events stay in memory either way.
        if (_reportedFailure) return;
        _reportedFailure = true;
        Log::Error(fmt::format("Cannot append analytics to '{}': {}", _file.string(), what));
    };
    std::error_code ec;
    // A bare file name has no parent to create; a directory that already exists is no error.
    if (_file.has_parent_path()) fs::create_directories(_file.parent_path(), ec);
    if (ec) return fail(ec.message());
    int fd = ::open(_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    // One write per line: O_APPEND keeps whole lines together even if two processes share the file.
    std::string text = line + '\n';
    std::string_view rest = text;
    while (!rest.empty()) {
        // A write may take only part of the text: if 60 of 100 bytes go out, the loop sends the
        // other 40.
        ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0) {
            // Interrupted by a signal before anything was written, so the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
            // Leaves the loop rather than the function, so the descriptor is still closed.
            break;
        }
        rest.remove_prefix(static_cast<size_t>(written));
    }
    ::close(fd);
}

} // namespace engine
