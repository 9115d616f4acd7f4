#pragma once

#include "engine/core/Event.h"
#include "engine/core/Format.h"

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// The game's texts in every language it ships. Sheets are CSV files whose first row is the
// header: the key column, then one column per language named in English ("English",
// "German"...). Later rows hold a key and its text in each language. Sheets add up: a key
// that an earlier sheet already gave keeps its first texts, and languages are the union of
// every sheet's columns.
class LocalizationTable {
public:
    // Texts missing in the current language come from this one.
    static constexpr std::string_view kFallbackLanguage = "English";
    static constexpr std::string_view kFolder = "Localization";

    // Reads every .csv sheet of <persistent data>/Localization/ when that folder holds at least
    // one, otherwise those of <resources>/Localization/ (the copy shipped with the game).
    void Read();
    // The same with the two folders given.
    void ReadFrom(const std::filesystem::path& preferred, const std::filesystem::path& fallback);
    // Drops every text and reads again. Raises OnLanguageChanged: the texts shown may differ now.
    void ClearAndRead();
    void Clear();

    // Adds one sheet from its CSV text; `source` names it in log lines. A sheet without a
    // language column is refused with a warning.
    bool AddSheet(std::string_view csv, std::string_view source);

    // Splits a sheet's text into rows of cells: CsvReader::Parse unless the game installs its own
    // (sheets with the game's own markers). Used by AddSheet and so by every read.
    using SheetParser = std::function<std::vector<std::vector<std::string>>(std::string_view)>;
    void SetSheetParser(SheetParser parser);

    bool HasLanguage(std::string_view language) const;
    // In the order their columns first appeared.
    const std::vector<std::string>& Languages() const { return _languages; }
    // "English" until another is set.
    const std::string& Language() const { return _language; }
    // Changes the current language; a language no sheet has is refused with a warning and the
    // current one stays. Raises OnLanguageChanged when the language is a different one.
    bool SetLanguage(std::string_view language);
    // The system language when a sheet has it, otherwise "English"; returns what it chose.
    std::string SetLanguageFromSystem();

    bool HasKey(std::string_view key) const;
    // The key's text in the current language, else in English, else the key itself (with one
    // warning per key). With inserts the text is a composite format ("{0} of {1}") filled with
    // them; a text that is not a valid format for them is returned unfilled, with a warning.
    std::string Localize(std::string_view key) const;
    template <class... Args>
    std::string Localize(std::string_view key, const Args&... inserts) const {
        const std::array<FormatArg, sizeof...(Args)> list{detail::MakeFormatArg(inserts)...};
        return LocalizeWith(key, list);
    }
    std::string LocalizeWith(std::string_view key, std::span<const FormatArg> inserts) const;

    // Raised with the current language after it changed, and after ClearAndRead.
    Event<std::string_view> OnLanguageChanged;

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    const std::string* Find(std::string_view key) const;
    int LanguageIndex(std::string_view language) const;

    SheetParser _parser;
    std::vector<std::string> _languages;
    // Key -> text per language, indexed like _languages (shorter when later columns are empty).
    std::unordered_map<std::string, std::vector<std::string>, StringHash, std::equal_to<>> _texts;
    std::string _language{kFallbackLanguage};
    mutable std::unordered_set<std::string, StringHash, std::equal_to<>> _reportedMissing;
};

} // namespace engine
