/*
 * Keeps two sets of CSV sheets up to date: game parameters with offers, and localisation texts.
 * For each set a routine fetches a version number and compares it with the one in Prefs. If they
 * differ, it downloads the whole set, checks it, writes it to the cache and stores the new number
 * last. When the version cannot be checked or has not changed, the sheets at hand are read
 * instead. Parameter lookups give nothing until ReadTables has parsed both of its sheets.
 */
#include "foundation/data/DataUpdater.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Http.h"
#include "engine/platform/LocalizationTable.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemLanguage.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <fmt/format.h>
#include <optional>
#include <set>

using namespace engine;
using Korvane::Sheet;

namespace {

constexpr double kTimeoutSeconds = 20;

// The version sheet holds one 32-bit integer, blanks and a sign allowed.
std::optional<int> ParseVersion(std::string_view body) {
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front())))
        body.remove_prefix(1);
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back())))
        body.remove_suffix(1);
    // std::from_chars takes a minus but no plus. So " +12" with a line break after it gives 12,
    // while "12a" or an empty body gives nothing.
    if (!body.empty() && body.front() == '+') body.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (body.empty() || error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

std::string StripBom(std::string text) {
    // Left in place, the three-byte mark would cling to the first header cell and change its name.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// A sheet's file in a folder, or nothing when its name would leave the folder.
std::optional<std::filesystem::path> SheetFile(const std::filesystem::path& folder, const Sheet& sheet) {
    return Paths::SafeJoin(folder, sheet.Name + ".csv");
}

// The cached download, else the bundled sheet, else nothing. A cache file that exists
// but cannot be read gives way to the bundled sheet.
std::optional<std::string> ReadSheetText(std::string_view cacheFolder, const Sheet& sheet) {
    auto cached = SheetFile(Paths::PersistentDataPath() / cacheFolder, sheet);
    if (!cached) return std::nullopt;
    std::error_code ec;
    // With an error code passed in, a file system failure counts as no cached file and does not
    // throw.
    if (std::filesystem::is_regular_file(*cached, ec)) {
        if (auto text = Paths::ReadTextFile(*cached)) return StripBom(std::move(*text));
        Log::Error(fmt::format("Sheet '{}': the cached file {} cannot be read; using the bundled sheet",
                               sheet.Name, cached->string()));
    }
    auto bundled = SheetFile(Paths::ResourcesPath() / cacheFolder, sheet);
    if (!bundled) return std::nullopt;
    if (auto text = Paths::ReadTextFile(*bundled)) return StripBom(std::move(*text));
    // Neither file could be read. ReadTables takes empty text as a sheet without rows, while
    // nullopt, returned for an unusable name, makes it give up.
    return std::string();
}

std::optional<std::string> SheetUrl(std::string_view document, int64_t id) {
    return Services::Current().config().SheetUrl(document, id);
}

// A server's error or sign-in page arrives as markup with a success status; no sheet starts so.
bool IsMarkup(std::string_view body) {
    size_t first = body.find_first_not_of(" \t\r\n");
    // The byte order mark is not one of the blanks skipped above, so the search starts again after
    // its three bytes.
    if (body.substr(0, 3) == "\xEF\xBB\xBF") first = body.find_first_not_of(" \t\r\n", 3);
    return first != std::string_view::npos && body[first] == '<';
}

// What keeps a downloaded parameter or offer sheet from being used, or nothing when it parses.
std::optional<std::string> ParameterSheetFault(const std::string& body, bool numbers) {
    if (IsMarkup(body)) return std::string("it is a markup page, not a sheet");
    try {
        // Takes the same steps as ReadTables but into a scratch table, so a bad cell shows up
        // before the cache or the live tables are touched.
        std::string prepared = Sheet::Prepare(StripBom(body));
        if (numbers) {
            Sheet::NumberTable scratch;
            Sheet::ParseNumbers(prepared, scratch);
        } else {
            Sheet::TextTable scratch;
            Sheet::ParseTexts(prepared, scratch);
        }
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------
// Parameter sheets

float DataUpdater::GetValue(std::string_view id) {
    const std::vector<float>* row = GetData(id);
    // -FLT_MAX stands for no value: the tables are not ready, the id is unknown, or its row has a
    // key and no further cells.
    if (!row || row->empty()) return -FLT_MAX;
    return row->front();
}

// The result points into the live table, not at a copy, and is null before the sync or for an
// unknown id. Index 0 is the first column after the key.
const std::vector<float>* DataUpdater::GetData(std::string_view id) {
    if (!_synced) return nullptr;
    auto found = _remoteData->find(id);
    return found == _remoteData->end() ? nullptr : &found->second;
}

const std::vector<std::string>* DataUpdater::GetStringData(std::string_view id) {
    if (!_synced) return nullptr;
    auto found = _remoteStringData->find(id);
    return found == _remoteStringData->end() ? nullptr : &found->second;
}

// An empty path means that the sheet's name would lead out of the folder; callers have to test for
// it.
std::filesystem::path DataUpdater::GetSheetPath(const Sheet& sheet) {
    return SheetFile(Paths::PersistentDataPath() / "Sheets", sheet).value_or(std::filesystem::path());
}

void DataUpdater::Awake() {
    // Loaded before Sync, whose routine compares it with the downloaded number.
    _dataVersion = Prefs::GetInt("dataVersion", 0);
    World::Current().DontDestroyOnLoad(gameObject());
    Sync();
}

void DataUpdater::Sync() {
    // A sync still under way is dropped first, so two routines of this object do not write the
    // same cache files side by side.
    StopAllRoutines();
    StartRoutine(SyncRoutine());
}

Routine DataUpdater::SyncRoutine() {
    // Identifier 0 addresses the version sheet; the data sheets are asked for by their own Id.
    auto versionUrl = SheetUrl(TableId, 0);
    if (!versionUrl) {
        ReadTables(ParametersSheet, OffersSheet);
        co_return;
    }
    HttpResponse version = co_await Http::Get(*versionUrl, kTimeoutSeconds);
    if (!version.ok) {
        ReadTables(ParametersSheet, OffersSheet);
        co_return;
    }
    std::optional<int> number = ParseVersion(version.body);
    if (!number) {
        // A failed check: the sheets at hand still serve.
        Log::Error(fmt::format("Remote sheets: the version sheet does not hold a number: '{}'",
                               Log::Printable(version.body.substr(0, 80))));
        ReadTables(ParametersSheet, OffersSheet);
        co_return;
    }
    // Any difference counts, not just a higher number: with 5 stored, a sheet that says 4 starts a
    // download too.
    if (*number == _dataVersion) {
        ReadTables(ParametersSheet, OffersSheet);
        co_return;
    }

    // Both sheets arrive before either cache changes, so a failed second download
    // leaves the cached set and its stored version as they were.
    const Sheet* sheets[] = {&ParametersSheet, &OffersSheet};
    std::string bodies[2];
    for (int i = 0; i < 2; ++i) {
        auto url = SheetUrl(TableId, sheets[i]->Id);
        if (!url) co_return;
        HttpResponse response = co_await Http::Get(*url, kTimeoutSeconds);
        if (!response.ok) {
            Log::Error(
                fmt::format("Remote sheets: downloading '{}' failed: {}", sheets[i]->Name, response.error));
            co_return;
        }
        bodies[i] = std::move(response.body);
    }
    // The set is checked whole before anything is cached, so a sheet that does not parse never
    // replaces a good cache nor gets its version stored.
    for (int i = 0; i < 2; ++i) {
        // An empty body is neither checked here nor written below, so that sheet's cached file
        // stays.
        if (bodies[i].empty()) continue;
        if (auto fault = ParameterSheetFault(bodies[i], sheets[i] == &ParametersSheet)) {
            Log::Error(
                fmt::format("Remote sheets: the downloaded '{}' is refused: {}", sheets[i]->Name, *fault));
            co_return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (bodies[i].empty()) continue;
        auto file = GetSheetPath(*sheets[i]);
        // If the second write fails, the first file is already the new one, but the stored version
        // is still the old one.
        if (file.empty() || !Paths::WriteTextFileAtomic(file, bodies[i])) {
            Log::Error(fmt::format("Remote sheets: '{}' could not be cached", sheets[i]->Name));
            co_return;
        }
    }
    // The number is stored after every write has succeeded. A return further up leaves the old
    // one, so the next sync sees a difference and downloads again.
    _dataVersion = *number;
    Prefs::SetInt("dataVersion", *number);
    ReadTables(ParametersSheet, OffersSheet);
}

void DataUpdater::ReadTables(const Sheet& parameters, const Sheet& offers) {
    // Once both tables are read, a further call changes nothing and does not raise OnSynced again.
    // After a failure the flag is still false, so a later call may try again.
    if (_tablesRead) return;
    auto offerText = ReadSheetText("Sheets", offers);
    auto parameterText = ReadSheetText("Sheets", parameters);
    if (!offerText || !parameterText) return;
    try {
        // Offers are parsed before parameters. If the parameters then fail, the offers stay in
        // their table, but lookups still return null because _synced has not been set.
        if (!offerText->empty()) Sheet::ParseTexts(Sheet::Prepare(*offerText), _remoteStringData.get());
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Sheet '{}': {}", offers.Name, e.what()));
        return;
    }
    try {
        if (!parameterText->empty()) Sheet::ParseNumbers(Sheet::Prepare(*parameterText), _remoteData.get());
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Sheet '{}': {}", parameters.Name, e.what()));
        return;
    }
    _tablesRead = true;
    // Set before the event is raised, so that listeners can already look values up.
    _synced = true;
    OnSynced->Invoke();
}

// ---------------------------------------------------------------------------------
// Localisation sheets

namespace Korvane {

namespace {
// The localisation table reads its sheets with the same preparation as the parameters.
std::vector<std::vector<std::string>> ParseLocalizationSheet(std::string_view text) {
    return Sheet::Rows(Sheet::Prepare(text));
}
} // namespace

// Brings the localisation sync up in the order it needs: the stored version for the comparison,
// the parser for the table, and then the routine that uses both.
void LocalizationSyncRuntime::Awake() {
    _locVersion = Prefs::GetInt("locVersion", 0);
    World::Current().DontDestroyOnLoad(gameObject());
    Services::Current().localization().SetSheetParser(ParseLocalizationSheet);
    StopAllRoutines();
    StartRoutine(SyncRoutine());
}

namespace {
// What keeps a downloaded localisation sheet from being used, or nothing when it reads.
std::optional<std::string> LocalizationSheetFault(const std::string& body, const Sheet& sheet) {
    if (IsMarkup(body)) return std::string("it is a markup page, not a sheet");
    // A table of its own keeps a refused sheet out of the live one. It needs the same parser, or
    // the check would not match the later reading.
    engine::LocalizationTable scratch;
    scratch.SetSheetParser(ParseLocalizationSheet);
    if (!scratch.AddSheet(body, sheet.Name)) return std::string("it has no language column");
    return std::nullopt;
}
} // namespace

void LocalizationSyncRuntime::ReadTableAndChooseLanguage() {
    auto& table = Services::Current().localization();
    // The table is read before the language is picked, because HasLanguage asks about its content.
    // A system language it lacks falls back to English.
    table.Read();
    std::string system = SystemLanguage::Current();
    Log::Info("systemLanguage = " + system);
    table.SetLanguage(table.HasLanguage(system) ? system : "English");
}

Routine LocalizationSyncRuntime::SyncRoutine() {
    // An empty TableId is handled like a missing address: no download, just the sheets at hand.
    auto versionUrl = TableId.empty() ? std::nullopt : SheetUrl(TableId, 0);
    if (!versionUrl) {
        ReadTableAndChooseLanguage();
        co_return;
    }
    Log::Info("Downloading: " + *versionUrl + "...");
    HttpResponse version = co_await Http::Get(*versionUrl, kTimeoutSeconds);
    if (!version.ok) {
        ReadTableAndChooseLanguage();
        co_return;
    }
    std::optional<int> number = ParseVersion(version.body);
    Log::Info("StringVersion " + Log::Printable(version.body.substr(0, 80)));
    if (!number) {
        Log::Error(fmt::format("Localization sync: the version sheet does not hold a number: '{}'",
                               Log::Printable(version.body.substr(0, 80))));
        ReadTableAndChooseLanguage();
        co_return;
    }
    if (*number == _locVersion) {
        ReadTableAndChooseLanguage();
        co_return;
    }

    std::set<int64_t> ids;
    for (const Sheet& sheet : Sheets) {
        // The sheets share one TableId and differ in the address by Id alone, so two with the same
        // Id would fetch the same content under two names.
        if (!ids.insert(sheet.Id).second) {
            Log::Error(fmt::format("Localization sync: two sheets have the identifier {}", sheet.Id));
            ReadTableAndChooseLanguage();
            co_return;
        }
    }
    Log::Info("<color=yellow>Localization sync started...</color>");
    std::vector<std::string> links;
    for (const Sheet& sheet : Sheets) {
        // All addresses are gathered before the first download, so a missing one ends the sync
        // before any sheet is fetched.
        auto url = SheetUrl(TableId, sheet.Id);
        if (!url) {
            ReadTableAndChooseLanguage();
            co_return;
        }
        Log::Info("Downloading: " + *url + "...");
        links.push_back(*url);
    }
    // Every sheet arrives before any cache file changes.
    std::vector<std::string> bodies;
    // links and bodies run parallel to Sheets by index, so Sheets must keep its size and order
    // while the routine waits on a download.
    for (size_t i = 0; i < Sheets.size(); ++i) {
        HttpResponse response = co_await Http::Get(links[i], kTimeoutSeconds);
        if (!response.ok) {
            Log::Error(fmt::format("Localization sync: downloading '{}' failed: {}", Sheets[i].Name,
                                   response.error));
            ReadTableAndChooseLanguage();
            co_return;
        }
        bodies.push_back(std::move(response.body));
    }
    // The whole set is checked before any cache file changes or the version is stored.
    for (size_t i = 0; i < Sheets.size(); ++i) {
        // Unlike the parameter sync, this one has no exception for an empty body; it goes through
        // the same check as the others.
        if (auto fault = LocalizationSheetFault(bodies[i], Sheets[i])) {
            Log::Error(
                fmt::format("Localization sync: the downloaded '{}' is refused: {}", Sheets[i].Name, *fault));
            ReadTableAndChooseLanguage();
            co_return;
        }
    }
    for (size_t i = 0; i < Sheets.size(); ++i) {
        auto file = SheetFile(Paths::PersistentDataPath() / "Localization", Sheets[i]);
        // A failure part way leaves the earlier files replaced. The version is not stored in that
        // case, so the next sync fetches the whole set again.
        if (!file || !Paths::WriteTextFileAtomic(*file, bodies[i])) {
            Log::Error(fmt::format("Localization sync: '{}' could not be cached", Sheets[i].Name));
            ReadTableAndChooseLanguage();
            co_return;
        }
        Log::Info(
            fmt::format("Sheet {0} downloaded to <color=grey>{1}</color>", Sheets[i].Id, file->string()));
    }
    // Runs after the last file is written, and before the language is chosen, since that choice
    // depends on what the table now holds.
    Services::Current().localization().ClearAndRead();
    std::string system = SystemLanguage::Current();
    Log::Info("systemLanguage = " + system);
    auto& table = Services::Current().localization();
    table.SetLanguage(table.HasLanguage(system) ? system : "English");
    // Reached just when every sheet was downloaded, accepted and cached; storing it sooner would
    // make the next run skip a set that never arrived.
    _locVersion = *number;
    Prefs::SetInt("locVersion", *number);
    Log::Info("<color=yellow>Localization sync completed!</color>");
}

} // namespace Korvane
