#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A small reader for the CSV that spreadsheet exports produce: cells split by commas, rows by
// line breaks (LF, CRLF or a lone CR). A cell that starts with a double quote runs to the
// matching closing quote and may hold commas and line breaks; a doubled quote inside it is one
// quote. A quote anywhere else in a cell is text. A UTF-8 byte-order mark at the start is dropped. Cells are
// returned as written (no trimming); an empty line is a row of one empty cell, and a final line break does
// not start another row.
class CsvReader {
public:
    using Row = std::vector<std::string>;

    static std::vector<Row> Parse(std::string_view text);
};

} // namespace engine
