#pragma once

#include "foundation/Korvane.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

// One sheet of the remote parameter document: the base name of its cache file and
// resource, and its identifier within the document.
struct Sheet {
    std::string Name;
    int64_t Id = 0;

    using NumberTable = std::map<std::string, std::vector<float>, std::less<>>;
    using TextTable = std::map<std::string, std::vector<std::string>, std::less<>>;

    // The sheet text as the parser wants it: line ends unified, quoted cells flattened
    // with the markers "[_comma_]", "[_newline_]" and "[_quote_]" (which never turn
    // back), blanks around full-width punctuation, the whole text trimmed.
    static std::string Prepare(std::string_view text);

    // Parses a prepared sheet: the first line is a header; each further line is a key
    // and its values; the first occurrence of a key wins; an empty cell keeps the
    // default. A number cell that is not a number throws std::runtime_error naming it,
    // with the rows before it already in `table`.
    static void ParseNumbers(std::string_view prepared, NumberTable& table);
    static void ParseTexts(std::string_view prepared, TextTable& table);
    // Every non-empty line of a prepared sheet as trimmed cells, header included.
    static std::vector<std::vector<std::string>> Rows(std::string_view prepared);
};

} // namespace Korvane
