/*
 * Merges CSV sheets into one table of texts and looks them up by key in the current language, then
 * in the fallback language. Each key maps to a list of texts whose positions are indexes into
 * _languages, so the two must be filled and cleared together. The first sheet to define a key
 * keeps it, which is why a reload has to clear before it reads. SetLanguage accepts only languages
 * that a loaded sheet has named.
 */
#include "engine/platform/LocalizationTable.h"

#include "engine/core/Log.h"
#include "engine/platform/CsvReader.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SystemLanguage.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The result is a view into the argument and lives no longer than it. Text made only of blanks
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The sheets of one folder, sorted by name so that the first-key-wins rule does not depend on
// the order the file system lists them in.
std::vector<fs::path> SheetsIn(const fs::path& folder) {
    std::vector<fs::path> sheets;
    std::error_code ec;
    // Errors go to ec rather than being thrown, so a missing folder simply yields no sheets.
    if (!fs::is_directory(folder, ec)) return sheets;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() == ".csv" && it->is_regular_file(ec)) sheets.push_back(path);
    }
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

} // namespace

void LocalizationTable::Read() {
    ReadFrom(Paths::PersistentDataPath() / kFolder, Paths::ResourcesPath() / kFolder);
}

void LocalizationTable::ReadFrom(const fs::path& preferred, const fs::path& fallback) {
    std::vector<fs::path> sheets = SheetsIn(preferred);
    // The fallback folder steps in only when the preferred one has no sheet at all; keys absent
    // from the preferred sheets are not filled in from it.
    if (sheets.empty()) sheets = SheetsIn(fallback);
    if (sheets.empty()) {
        Log::Warning(
            fmt::format("No localization sheets in '{}' or '{}'", preferred.string(), fallback.string()));
        return;
    }
    for (const fs::path& sheet : sheets) {
        if (auto text = Paths::ReadTextFile(sheet)) {
            AddSheet(*text, sheet.string());
            continue;
        }
        // A cached sheet that cannot be read gives way to the copy shipped under its name.
        fs::path shipped = fallback / sheet.filename();
        std::error_code ec;
        if (sheet.parent_path() == fallback || !fs::is_regular_file(shipped, ec)) continue;
        Log::Warning(fmt::format("Localization sheet '{}' cannot be read; using '{}'", sheet.string(),
                                 shipped.string()));
        if (auto text = Paths::ReadTextFile(shipped)) AddSheet(*text, shipped.string());
    }
}

void LocalizationTable::ClearAndRead() {
    Clear();
    Read();
    // Listeners are told last, so they see the new texts. The language itself survives Clear.
    OnLanguageChanged.Invoke(_language);
}

void LocalizationTable::Clear() {
    _languages.clear();
    _texts.clear();
    _reportedMissing.clear();
}

void LocalizationTable::SetSheetParser(SheetParser parser) {
    _parser = std::move(parser);
}

bool LocalizationTable::AddSheet(std::string_view csv, std::string_view source) {
    std::vector<CsvReader::Row> rows = _parser ? _parser(csv) : CsvReader::Parse(csv);
    // The header is the first row that is not empty.
    auto header = std::find_if(rows.begin(), rows.end(), [](const CsvReader::Row& row) {
        return std::any_of(row.begin(), row.end(),
                           [](const std::string& cell) { return !Trim(cell).empty(); });
    });
    // Column of the sheet -> index in _languages; -1 for a column without a name.
    std::vector<int> columns;
    // Column 0 holds the keys and its heading is ignored. Languages are shared across sheets:
    // after "key,en,de" en is 0 and de is 1, so a second sheet headed "key,de,fr" adds fr as 2 and
    // gets columns {1, 2}.
    if (header != rows.end()) {
        for (size_t column = 1; column < header->size(); ++column) {
            std::string_view name = Trim((*header)[column]);
            int index = -1;
            if (!name.empty()) {
                index = LanguageIndex(name);
                if (index < 0) {
                    index = static_cast<int>(_languages.size());
                    _languages.emplace_back(name);
                }
            }
            columns.push_back(index);
        }
    }
    // Also catches a sheet with no header at all, so header + 1 below starts from a real row.
    if (std::none_of(columns.begin(), columns.end(), [](int index) { return index >= 0; })) {
        Log::Warning(fmt::format("Localization sheet '{}' has no language column", source));
        return false;
    }
    for (auto row = header + 1; row != rows.end(); ++row) {
        if (row->empty()) continue;
        std::string_view key = Trim((*row)[0]);
        // A repeated key is skipped as a whole row, even if it has languages the first one lacked.
        // The key is a view into cell 0, which stays intact because only later cells are moved
        // from.
        if (key.empty() || _texts.find(key) != _texts.end()) continue;
        std::vector<std::string> texts;
        for (size_t column = 1; column < row->size() && column - 1 < columns.size(); ++column) {
            int index = columns[column - 1];
            // An empty cell leaves a gap, which Find treats as untranslated. Texts are kept
            // untrimmed, unlike keys and language names.
            if (index < 0 || (*row)[column].empty()) continue;
            if (texts.size() <= static_cast<size_t>(index)) texts.resize(index + 1);
            texts[index] = std::move((*row)[column]);
        }
        _texts.emplace(std::string(key), std::move(texts));
    }
    return true;
}

int LocalizationTable::LanguageIndex(std::string_view language) const {
    for (size_t i = 0; i < _languages.size(); ++i) {
        if (_languages[i] == language) return static_cast<int>(i);
    }
    return -1;
}

bool LocalizationTable::HasLanguage(std::string_view language) const {
    return LanguageIndex(language) >= 0;
}

bool LocalizationTable::SetLanguage(std::string_view language) {
    if (!HasLanguage(language)) {
        Log::Warning(fmt::format("No localization sheet has the language \"{}\"; staying with \"{}\"",
                                 language, _language));
        return false;
    }
    if (language == _language) return true;
    _language = std::string(language);
    OnLanguageChanged.Invoke(_language);
    return true;
}

std::string LocalizationTable::SetLanguageFromSystem() {
    std::string system = SystemLanguage::Current();
    // Unlike SetLanguage, this can select a language that no sheet has, when neither the system
    // language nor the fallback is loaded.
    std::string chosen = HasLanguage(system) ? system : std::string(kFallbackLanguage);
    if (HasLanguage(chosen)) {
        SetLanguage(chosen);
    } else if (chosen != _language) {
        // Nothing is loaded yet: remember the fallback so texts come out once sheets arrive.
        _language = chosen;
        OnLanguageChanged.Invoke(_language);
    }
    return chosen;
}

bool LocalizationTable::HasKey(std::string_view key) const {
    return _texts.find(key) != _texts.end();
}

const std::string* LocalizationTable::Find(std::string_view key) const {
    auto found = _texts.find(key);
    if (found == _texts.end()) return nullptr;
    const std::vector<std::string>& texts = found->second;
    // The size check covers lists that stop early. With en at 0 as the fallback and de at 1 as the
    // current language, a key holding only {"Hello"} fails for index 1 and yields "Hello" from
    // index 0. The pointer refers into the table, so Clear ends its life.
    for (int index : {LanguageIndex(_language), LanguageIndex(kFallbackLanguage)}) {
        if (index >= 0 && static_cast<size_t>(index) < texts.size() && !texts[index].empty())
            return &texts[index];
    }
    return nullptr;
}

std::string LocalizationTable::Localize(std::string_view key) const {
    return LocalizeWith(key, {});
}

std::string LocalizationTable::LocalizeWith(std::string_view key, std::span<const FormatArg> inserts) const {
    const std::string* text = Find(key);
    if (!text) {
        // Texts may be asked for every frame, so a missing key is warned about once until Clear
        // empties the set.
        if (_reportedMissing.insert(std::string(key)).second) {
            Log::Warning(
                fmt::format("No localized text for \"{}\" in {} or {}", key, _language, kFallbackLanguage));
        }
        return std::string(key);
    }
    // Without inserts a text is shown as written, braces and all.
    if (inserts.empty()) return *text;
    try {
        return detail::FormatComposite(*text, inserts);
    } catch (const std::invalid_argument& error) {
        Log::Warning(fmt::format("Localized text of \"{}\" cannot take its inserts: {}", key, error.what()));
        // A text whose placeholders do not fit the inserts is shown unformatted rather than
        // failing the caller.
        return *text;
    }
}

} // namespace engine
