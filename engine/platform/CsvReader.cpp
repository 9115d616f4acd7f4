#include "engine/platform/CsvReader.h"

namespace engine {

std::vector<CsvReader::Row> CsvReader::Parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool quoted = false;      // inside a quoted stretch
    bool rowStarted = false;  // the current row has at least one character or separator
    bool cellStarted = false; // the current cell has a character or a quoted stretch

    auto endCell = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        cellStarted = false;
    };
    auto endRow = [&] {
        endCell();
        rows.push_back(std::move(row));
        row.clear();
        rowStarted = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        switch (c) {
        case '"':
            // Only a quote that starts a cell opens a quoted stretch; one further in is text
            // (5" screen), as exports write it.
            if (cellStarted) {
                cell += c;
            } else {
                quoted = true;
            }
            rowStarted = true;
            cellStarted = true;
            break;
        case ',':
            endCell();
            rowStarted = true;
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
            break;
        case '\n':
            endRow();
            break;
        default:
            cell += c;
            rowStarted = true;
            cellStarted = true;
            break;
        }
    }
    // An unclosed quote keeps what it gathered: the sheet was cut short, and the rows before it
    // are still good.
    if (rowStarted || quoted || !cell.empty()) endRow();
    return rows;
}

} // namespace engine
