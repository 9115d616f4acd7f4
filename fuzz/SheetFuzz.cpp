// The remote parameter and offer sheets: preparation, then the number, text and row readers the
// game runs on a downloaded or cached sheet.

#include "foundation/data/Sheet.h"
#include "fuzz/FuzzSupport.h"

#include <stdexcept>
#include <string>
#include <vector>

using Korvane::Sheet;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    size_t start = 0;
    for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
        result.append(text, start, at - start);
        result.append(to);
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
}

// The preparation written as its rule reads, one replacement over the whole text per quoted
// stretch: slow on long sheets, and the measure the real one must match on every input.
std::string PlainPrepare(std::string_view input) {
    std::string text(input);
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "\"\"", "[_quote_]");
    std::vector<std::string> stretches;
    for (size_t open = text.find('"'); open != std::string::npos;) {
        size_t close = text.find('"', open + 2);
        if (close == std::string::npos) break;
        stretches.push_back(text.substr(open, close - open + 1));
        open = text.find('"', close + 1);
    }
    for (const std::string& stretch : stretches) {
        std::string flat;
        for (char c : stretch) {
            if (c == '"') continue;
            flat += c == ',' ? "[_comma_]" : c == '\n' ? "[_newline_]" : std::string(1, c);
        }
        ReplaceAll(text, stretch, flat);
    }
    for (std::string_view mark : {"。", "、", "：", "！", "）"})
        ReplaceAll(text, mark, std::string(mark) + " ");
    ReplaceAll(text, "（", " （");
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string prepared = Sheet::Prepare(Korvane::fuzz::Text(data, size));
    KORVANE_FUZZ_CHECK(prepared == PlainPrepare(Korvane::fuzz::Text(data, size)));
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
