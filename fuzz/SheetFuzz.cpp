// The remote parameter and offer sheets: preparation, then the number, text and row readers the
// game runs on a downloaded or cached sheet.

#include "foundation/Sheet.h"
#include "fuzz/FuzzSupport.h"

#include <stdexcept>

using Korvane::Sheet;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string prepared = Sheet::Prepare(Korvane::fuzz::Text(data, size));
    // The whole text comes out trimmed.
    KORVANE_FUZZ_CHECK(prepared.empty() || (!IsBlank(prepared.front()) && !IsBlank(prepared.back())));

    Sheet::NumberTable numbers;
    try {
        Sheet::ParseNumbers(prepared, numbers);
    } catch (const std::runtime_error&) {
        // A cell that is not a number: the caller logs it and keeps its defaults.
    }
    Sheet::TextTable texts;
    Sheet::ParseTexts(prepared, texts);
    // Numbers only differ from texts by refusing cells, never by finding other keys.
    for (const auto& [key, values] : numbers) {
        auto found = texts.find(key);
        KORVANE_FUZZ_CHECK(found != texts.end() && found->second.size() == values.size());
    }
    for (const auto& row : Sheet::Rows(prepared)) {
        KORVANE_FUZZ_CHECK(!row.empty());
        for (const std::string& cell : row)
            KORVANE_FUZZ_CHECK(cell.empty() || (!IsBlank(cell.front()) && !IsBlank(cell.back())));
    }
    return 0;
}
