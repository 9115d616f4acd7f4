#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct SinkList {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Debug;
};

SinkList& Sinks() {
    static SinkList list;
    return list;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return spdlog::level::debug;
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    std::vector<Sink> targets;
    LogLevel consoleLevel;
    {
        auto& list = Sinks();
        std::lock_guard lock(list.mutex);
        consoleLevel = list.consoleLevel;
        for (auto& [id, sink] : list.sinks)
            targets.push_back(sink);
    }
    if (level >= consoleLevel) {
        spdlog::set_level(spdlog::level::debug);
        spdlog::log(ToSpd(level), "{}", text);
    }
    for (auto& sink : targets)
        sink(level, text);
}

int Log::AddSink(Sink sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    int id = list.nextId++;
    list.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    std::erase_if(list.sinks, [id](auto& entry) { return entry.first == id; });
}

void Log::SetConsoleLevel(LogLevel minimum) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.consoleLevel = minimum;
}

LogCapture::LogCapture() {
    _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(_sink);
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& line) { return line.text.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(text) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const LogLine& line) { return line.level == level; }));
}

} // namespace engine
