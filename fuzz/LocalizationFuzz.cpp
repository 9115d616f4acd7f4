// The localisation sheets, read both ways the game reads them: with the plain CSV reader of the
// engine, and with the sheet preparation the game installs for downloaded sheets. Every key is
// then looked up in every language, with and without inserts, which runs each text through the
// composite format.

#include "engine/platform/CsvReader.h"
#include "engine/platform/LocalizationTable.h"
#include "foundation/data/Sheet.h"
#include "fuzz/FuzzSupport.h"

#include <string>
#include <vector>

using engine::CsvReader;
using engine::LocalizationTable;

namespace {

void Exercise(LocalizationTable& table, std::string_view csv, const std::vector<CsvReader::Row>& rows) {
    bool added = table.AddSheet(csv, "fuzz.csv");
    KORVANE_FUZZ_CHECK(!added || !table.Languages().empty());
    std::vector<std::string> languages = table.Languages();
    for (const std::string& language : languages) {
        KORVANE_FUZZ_CHECK(table.SetLanguage(language));
        KORVANE_FUZZ_CHECK(table.Language() == language);
        for (const CsvReader::Row& row : rows) {
            if (row.empty()) continue;
            const std::string& key = row.front();
            table.Localize(key);
            table.Localize(key, 7, "two", 2.5f);
            table.Localize(key, -1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view csv = Korvane::fuzz::Text(data, size);
    engine::LogCapture log;

    std::vector<CsvReader::Row> rows = CsvReader::Parse(csv);
    LocalizationTable plain;
    Exercise(plain, csv, rows);

    auto prepare = [](std::string_view text) { return Korvane::Sheet::Rows(Korvane::Sheet::Prepare(text)); };
    LocalizationTable game;
    game.SetSheetParser(prepare);
    Exercise(game, csv, prepare(csv));
    return 0;
}
