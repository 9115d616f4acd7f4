#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// The game's log. Lines go to spdlog; tests attach a capture to assert exact texts.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Outside text (a sheet's cell, a key from a file) as it can stand in a log line: valid UTF-8
    // is kept; control characters and bytes that are not UTF-8 are written as \xNN.
    static std::string Printable(std::string_view text);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Mutes the console output (captures still receive every line).
    static void SetConsoleLevel(LogLevel minimum);
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Records every line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    // True when a line at `level` (any level when omitted) contains `text`.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    int _sink;
    std::vector<LogLine> _lines;
};

} // namespace engine
