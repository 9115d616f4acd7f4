/*
 * Sends each log line to the console and to registered sinks, and makes outside text printable.
 * Log::Write takes a snapshot of the shared sink list and console level under a mutex, releases
 * it, then writes to the console and calls the sinks in the order they were added. LogCapture is
 * such a sink, registered for its own lifetime, and its queries search the lines it has stored.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <spdlog/sinks/ansicolor_sink.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

// The mutex guards the other three fields; Write, AddSink, RemoveSink and SetConsoleLevel take it
// before touching them.
struct SinkList {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
};

SinkList& Sinks() {
    // Built on first use, so logging from another file's static initialiser finds a ready list.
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

// Information goes to standard output, warnings and errors to standard error, so a
// script can keep the two apart.
struct Console {
    std::shared_ptr<spdlog::logger> out, err;
    Console() {
        out = std::make_shared<spdlog::logger>("korvane",
                                               std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>());
        err = std::make_shared<spdlog::logger>("korvane",
                                               std::make_shared<spdlog::sinks::ansicolor_stderr_sink_mt>());
        // A new spdlog logger drops debug lines by default; opening both leaves consoleLevel as
        // the filter that decides.
        out->set_level(spdlog::level::debug);
        err->set_level(spdlog::level::debug);
    }
    void Write(LogLevel level, std::string_view text) {
        // Relies on LogLevel being declared in rising severity. The text is passed as an argument
        // to "{}", so braces inside it are not read as format fields.
        if (level >= LogLevel::Warning) {
            out->flush(); // a reader of both streams sees the lines in the order written
            err->log(ToSpd(level), "{}", text);
        } else {
            out->log(ToSpd(level), "{}", text);
        }
    }
};

Console& TheConsole() {
    static Console console;
    return console;
}

} // namespace

// Walks the text one character at a time. A malformed sequence costs one escaped byte and decoding
// resumes at the next, so in C3 28 the first byte becomes \xc3 and the following "(" is kept.
std::string Log::Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    };
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7f) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // The length a lead byte announces, and the smallest code point of that length (shorter
        // forms of the same code point are not valid UTF-8).
        size_t length = byte >= 0xc2 && byte <= 0xdf   ? 2
                        : byte >= 0xe0 && byte <= 0xef ? 3
                        : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                       : 0;
        // Keeps the lead byte's payload bits; each continuation byte then adds six. For C3 A9 that
        // is 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t code = length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
        // The length check must come first, because the loop reads up to length - 1 bytes past i.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3f);
        }
        // Also refuses surrogates and the control range 0x80..0x9f: C2 85 is well-formed UTF-8 but
        // comes out as \xc2\x85.
        valid = valid && !(length == 3 && code < 0x800) &&
                !(length == 4 && (code < 0x10000 || code > 0x10ffff)) &&
                !(code >= 0xd800 && code <= 0xdfff) && !(code >= 0x80 && code < 0xa0);
        if (!valid) {
            escape(byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view text) {
    // Sinks are copied so they can run after the lock is released. The mutex is not recursive, so
    // a sink that logs or adds another sink would otherwise deadlock. Sinks added during the calls
    // first receive the next line.
    std::vector<Sink> targets;
    LogLevel consoleLevel;
    {
        auto& list = Sinks();
        std::lock_guard lock(list.mutex);
        consoleLevel = list.consoleLevel;
        for (auto& [id, sink] : list.sinks)
            targets.push_back(sink);
    }
    if (level >= consoleLevel) TheConsole().Write(level, text);
    for (auto& sink : targets)
        sink(level, text);
}

int Log::AddSink(Sink sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    // Ids count upwards instead of being list positions, so removing one sink leaves the other ids
    // valid.
    int id = list.nextId++;
    list.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    // An id that is not in the list removes nothing.
    std::erase_if(list.sinks, [id](auto& entry) { return entry.first == id; });
}

void Log::SetConsoleLevel(LogLevel minimum) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.consoleLevel = minimum;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why captures cannot be copied. The text is
    // only a view, so each stored line needs its own string.
    _sink = Log::AddSink([this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    // Runs before the members are destroyed, so the sink is off the list while _lines still
    // exists.
    Log::RemoveSink(_sink);
}

bool LogCapture::Contains(std::string_view text) const {
    // The search is case-sensitive and stays within one line; an empty text matches as soon as any
    // line exists.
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
