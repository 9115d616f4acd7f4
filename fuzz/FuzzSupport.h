#pragma once

// What every fuzz target shares: a log that stays off the console (set KORVANE_FUZZ_LOG=1 to see
// it while reproducing a finding), the fuzzer's bytes as text, and a check that turns a reader
// breaking its own promise into a finding.

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spdlog/spdlog.h>
#include <string_view>

namespace Korvane::fuzz {

// Millions of inputs a minute would spend their time printing: the lines still reach every
// capture, only the console is quiet.
inline void QuietLog() {
    if (std::getenv("KORVANE_FUZZ_LOG")) return;
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("fuzz"));
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

} // namespace Korvane::fuzz

#define KORVANE_FUZZ_CHECK(condition)                                                                        \
    do {                                                                                                     \
        if (!(condition)) ::Korvane::fuzz::Broken(#condition, __FILE__, __LINE__);                           \
    } while (0)
