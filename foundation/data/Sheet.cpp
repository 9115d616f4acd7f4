#include "foundation/data/Sheet.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace Korvane {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string result;
    result.reserve(text.size());
    size_t start = 0;
    for (;;) {
        size_t at = text.find(from, start);
        if (at == std::string::npos) break;
        result.append(text, start, at - start);
        result.append(to);
        start = at + from.size();
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits at `separator`; with dropEmpty, zero-length pieces are left out.
std::vector<std::string_view> Split(std::string_view text, char separator, bool dropEmpty) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!(dropEmpty && piece.empty())) pieces.push_back(piece);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

// A number as the invariant culture writes it: sign, "." decimal mark, exponent.
float ParseNumber(std::string_view cell) {
    std::string_view digits = cell;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    float value = 0;
    bool ok = false;
    if (digits == "Infinity" || digits == "∞") {
        value = INFINITY;
        ok = true;
    } else if (digits == "NaN" && !negative && cell.front() != '+') {
        value = NAN;
        ok = true;
    } else if (!digits.empty() && digits.front() != '+' && digits.front() != '-') {
        auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
        ok = error == std::errc() && end == digits.data() + digits.size() && std::isfinite(value);
        if (error == std::errc::result_out_of_range) ok = false;
    }
    if (!ok) throw std::runtime_error(fmt::format("'{}' is not a number", engine::Log::Printable(cell)));
    return negative ? -value : value;
}

std::string Flat(std::string_view content) {
    std::string flat;
    for (char c : content) {
        if (c == ',') {
            flat += "[_comma_]";
        } else if (c == '\n') {
            flat += "[_newline_]";
        } else {
            flat += c;
        }
    }
    return flat;
}

// Every quoted stretch of the text (quotes paired in order: the first with the second, the
// third with the fourth...) is flattened everywhere it stands, one stretch after the other in
// text order, each replacing all its occurrences at once from left to right: a stretch standing
// twice is flattened twice, and so is a run between two stretches that reads like a later one.
//
// A stretch holds no quote of its own (doubled quotes are markers by now), so an occurrence of
// one always runs from a quote to the very next quote. The text is therefore kept as the segments
// between its quotes, with the segments that could still match a stretch indexed by their text: a
// replacement joins the segment it flattens with its two neighbours, and the work stays near the
// length of the text instead of one pass over the whole text per stretch (which made a long
// downloaded sheet full of quoted cells take minutes).
std::string FlattenQuotedStretches(const std::string& text) {
    std::vector<std::string> segments;
    for (size_t start = 0;;) {
        size_t quote = text.find('"', start);
        segments.push_back(
            text.substr(start, quote == std::string::npos ? std::string::npos : quote - start));
        if (quote == std::string::npos) break;
        start = quote + 1;
    }
    const int count = static_cast<int>(segments.size());
    std::vector<std::string> stretches;
    std::unordered_set<size_t> lengths;
    for (int i = 1; i + 1 < count; i += 2) {
        stretches.push_back(segments[i]);
        lengths.insert(segments[i].size());
    }
    if (stretches.empty()) return text;

    // Pieces in text order: a segment joined into its left neighbour is gone; a quote stands
    // between every two neighbours.
    std::vector<int> previous(count), next(count);
    for (int i = 0; i < count; ++i) {
        previous[i] = i - 1;
        next[i] = i + 1 < count ? i + 1 : -1;
    }
    // Pieces between two quotes, by text, in text order; only those as long as some stretch.
    std::unordered_map<std::string, std::set<int>> index;
    auto inner = [&](int segment) { return previous[segment] >= 0 && next[segment] >= 0; };
    auto indexed = [&](int segment) { return inner(segment) && lengths.count(segments[segment].size()) > 0; };
    auto add = [&](int segment) {
        if (indexed(segment)) index[segments[segment]].insert(segment);
    };
    // Looked up only when indexed: hashing every growing segment would cost what this saves.
    auto remove = [&](int segment) {
        if (!indexed(segment)) return;
        auto found = index.find(segments[segment]);
        if (found == index.end()) return;
        found->second.erase(segment);
        if (found->second.empty()) index.erase(found);
    };
    for (int i = 0; i < count; ++i)
        add(i);

    for (const std::string& stretch : stretches) {
        auto found = index.find(stretch);
        if (found == index.end()) continue;
        // The occurrences as the text stands before this replacement; one that starts at the
        // closing quote of the previous one overlaps it and is not replaced.
        std::vector<int> matches;
        for (int segment : found->second) {
            if (!matches.empty() && segment == next[matches.back()]) continue;
            matches.push_back(segment);
        }
        const std::string flat = Flat(stretch);
        for (int segment : matches) {
            int left = previous[segment];
            int right = next[segment];
            remove(left);
            remove(segment);
            remove(right);
            segments[left] += flat;
            segments[left] += segments[right];
            next[left] = next[right];
            if (next[right] >= 0) previous[next[right]] = left;
            segments[segment].clear();
            segments[right].clear();
            add(left);
        }
    }

    std::string result;
    result.reserve(text.size());
    for (int segment = 0; segment >= 0; segment = next[segment]) {
        if (segment != 0) result += '"';
        result += segments[segment];
    }
    return result;
}

template <class Table, class Convert>
void Parse(std::string_view prepared, Table& table, Convert convert) {
    auto lines = Split(prepared, '\n', true);
    for (size_t i = 1; i < lines.size(); ++i) {
        auto cells = Split(lines[i], ',', false);
        std::string key(Trim(cells[0]));
        if (table.count(key)) continue;
        typename Table::mapped_type values(cells.size() - 1);
        for (size_t c = 1; c < cells.size(); ++c) {
            std::string_view cell = Trim(cells[c]);
            if (cell.empty()) continue;
            try {
                values[c - 1] = convert(cell);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(
                    fmt::format("row '{}', column {}: {}", engine::Log::Printable(key), c, e.what()));
            }
        }
        table.emplace(std::move(key), std::move(values));
    }
}

} // namespace

std::string Sheet::Prepare(std::string_view input) {
    std::string text(input);
    ReplaceAll(text, "\r\n", "\n");
    ReplaceAll(text, "\"\"", "[_quote_]");

    text = FlattenQuotedStretches(text);

    for (std::string_view mark : {"。", "、", "：", "！", "）"})
        ReplaceAll(text, mark, std::string(mark) + " ");
    ReplaceAll(text, "（", " （");
    return std::string(Trim(text));
}

void Sheet::ParseNumbers(std::string_view prepared, NumberTable& table) {
    Parse(prepared, table, [](std::string_view cell) { return ParseNumber(cell); });
}

std::vector<std::vector<std::string>> Sheet::Rows(std::string_view prepared) {
    std::vector<std::vector<std::string>> rows;
    for (std::string_view line : Split(prepared, '\n', true)) {
        auto& row = rows.emplace_back();
        for (std::string_view cell : Split(line, ',', false))
            row.emplace_back(Trim(cell));
    }
    return rows;
}

void Sheet::ParseTexts(std::string_view prepared, TextTable& table) {
    Parse(prepared, table, [](std::string_view cell) { return std::string(cell); });
}

} // namespace Korvane
