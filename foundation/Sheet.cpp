/*
 * Turns CSV text into tables of numbers or strings, or into plain rows. Prepare has to run first:
 * it rewrites quoted cells so that the commas and line breaks left in the text are real
 * separators, and the later steps can split without knowing about quotes. ParseNumbers and
 * ParseTexts share the Parse template and differ just in how a cell is converted, while Rows keeps
 * the header line too. The marks that stand for a quote, comma or line break inside a cell are not
 * turned back here.
 */
#include "foundation/Sheet.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace Korvane {
namespace {

// Copies into a second string and resumes after each match, so text that came from `to` is not
// searched again. An empty `from` would match without ever moving on, hence the early return.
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
    // Without dropEmpty there is at least one piece, even for empty text, so a caller may take the
    // first unasked; "a,,b" gives "a", "" and "b". The pieces are views and must not outlive the
    // text behind them.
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
    // std::from_chars accepts no leading plus, so the sign is taken off by hand and applied at the
    // end. A second sign, as in "--5", is refused below.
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
        // The whole cell must be used up: "1.5" passes, "1.5x" stops early and "1e99" does not fit
        // a float, so both of these throw. The isfinite test turns away the "inf" and "nan"
        // spellings that from_chars itself would take.
        ok = error == std::errc() && end == digits.data() + digits.size() && std::isfinite(value);
        if (error == std::errc::result_out_of_range) ok = false;
    }
    if (!ok) throw std::runtime_error(fmt::format("'{}' is not a number", cell));
    return negative ? -value : value;
}

// Adds one entry for each data line, keyed by its trimmed first cell and sized by that line's own
// cell count. As numbers, "hp,10,,5" becomes hp with 10, 0 and 5, because an empty cell keeps the
// default value. A bad cell throws, and the rows added before it stay in the table.
template <class Table, class Convert>
void Parse(std::string_view prepared, Table& table, Convert convert) {
    auto lines = Split(prepared, '\n', true);
    for (size_t i = 1; i < lines.size(); ++i) {
        auto cells = Split(lines[i], ',', false);
        std::string key(Trim(cells[0]));
        // The first row with a key wins, and an entry the table held before the call wins over
        // both.
        if (table.count(key)) continue;
        typename Table::mapped_type values(cells.size() - 1);
        for (size_t c = 1; c < cells.size(); ++c) {
            std::string_view cell = Trim(cells[c]);
            if (cell.empty()) continue;
            try {
                values[c - 1] = convert(cell);
            } catch (const std::runtime_error& e) {
                // The error is thrown again with its place in the sheet; the key cell is column 0,
                // so the first value is column 1.
                throw std::runtime_error(fmt::format("row '{}', column {}: {}", key, c, e.what()));
            }
        }
        table.emplace(std::move(key), std::move(values));
    }
}

} // namespace

std::string Sheet::Prepare(std::string_view input) {
    std::string text(input);
    ReplaceAll(text, "\r\n", "\n");
    // Doubled quotes go first, so that each quote mark still in the text opens or closes a
    // stretch.
    ReplaceAll(text, "\"\"", "[_quote_]");

    // Every quoted stretch of the text as it stands now, shortest first match...
    std::vector<std::string> stretches;
    for (size_t open = text.find('"'); open != std::string::npos;) {
        // No two quote marks are adjacent any more, so the closing one is at least two places on.
        // An opening mark without a partner ends the search and stays as it is.
        size_t close = text.find('"', open + 2);
        if (close == std::string::npos) break;
        stretches.push_back(text.substr(open, close - open + 1));
        open = text.find('"', close + 1);
    }
    // ...each flattened everywhere it stands, in text order.
    for (const std::string& stretch : stretches) {
        // The stretch "a,b" in quotes becomes a[_comma_]b without them, which Split then sees as
        // one cell.
        std::string flat;
        for (char c : stretch) {
            if (c == '"') continue;
            if (c == ',') {
                flat += "[_comma_]";
            } else if (c == '\n') {
                flat += "[_newline_]";
            } else {
                flat += c;
            }
        }
        ReplaceAll(text, stretch, flat);
    }

    // Spaces added here at the edge of a cell are trimmed off again when the cells are read.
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
