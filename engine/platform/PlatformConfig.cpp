/*
 * Builds the game's service configuration by laying one JSON text over another and then checking
 * the outcome. Load reads the two files and hands their texts to Parse, which applies the defaults
 * first and the override second to the same PlatformConfig, so keys absent from the override keep
 * the earlier values. A new Reader serves each text and logs what it cannot use. Finish must come
 * last, since its checks need the merged values. The lookup methods near the end leave the
 * configuration unchanged.
 */
#include "engine/platform/PlatformConfig.h"

#include "engine/core/Log.h"
#include "engine/platform/ExternalLinks.h"
#include "engine/platform/Http.h"
#include "engine/platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string_view TypeName(const json& value) {
    return value.is_number_integer() ? "an integer" : value.is_number() ? "a number" : value.type_name();
}

// Applies the values one file gives onto `config`; every value that is given but unusable is
// logged and leaves what `config` held.
class Reader {
public:
    // Keeps a view: the text behind `source` must outlive the Reader.
    explicit Reader(std::string_view source) : _source(source) {}

    void Apply(const json& root, PlatformConfig& config) {
        for (const auto& [key, value] : root.items()) {
            if (key == "sheets") {
                if (Expect(value, json::value_t::object, "sheets")) Sheets(value, config);
            } else if (key == "ads") {
                if (Expect(value, json::value_t::object, "ads")) Ads(value, config);
            } else if (key == "storePageUrl") {
                String(value, "storePageUrl", config.storePageUrl);
            } else {
                Unknown(key);
            }
        }
        ReportUnknown();
    }

private:
    void Sheets(const json& sheets, PlatformConfig& config) {
        for (const auto& [key, value] : sheets.items()) {
            if (key == "urlTemplate") {
                String(value, "sheets.urlTemplate", config.sheetUrlTemplate);
            } else if (key == "documents") {
                if (!Expect(value, json::value_t::object, "sheets.documents")) continue;
                for (const auto& [role, document] : value.items()) {
                    std::string path = fmt::format("sheets.documents.{}", role);
                    // The type is checked first because documents[role] creates a missing entry.
                    // For a role that already exists the same entry is updated, so an override
                    // giving just "document" keeps the sheets listed before.
                    if (Expect(document, json::value_t::object, path))
                        Document(document, path, config.documents[role]);
                }
            } else {
                Unknown("sheets." + key);
            }
        }
    }

    void Document(const json& document, const std::string& path, SheetDocument& into) {
        for (const auto& [key, value] : document.items()) {
            if (key == "document") {
                String(value, path + ".document", into.document);
            } else if (key == "sheets") {
                // A value of the wrong type is skipped before the clear below, so the earlier list
                // survives it. An empty array does pass and leaves the document with no sheets.
                if (!Expect(value, json::value_t::array, path + ".sheets")) continue;
                // A list replaces the whole list: sheets are fetched in its order.
                into.sheets.clear();
                for (size_t i = 0; i < value.size(); ++i) {
                    if (auto sheet = Sheet(value[i], fmt::format("{}.sheets[{}]", path, i), into.sheets))
                        into.sheets.push_back(std::move(*sheet));
                }
            } else {
                Unknown(path + "." + key);
            }
        }
    }

    std::optional<SheetRef> Sheet(const json& value, const std::string& path,
                                  const std::vector<SheetRef>& earlier) {
        // Both keys must be known to exist before value[...] is used: on a const json object,
        // operator[] with a missing key is undefined behaviour.
        if (!value.is_object() || !value.contains("name") || !value.contains("id")) {
            Drop(path, "must be an object with a \"name\" and an \"id\"");
            return std::nullopt;
        }
        SheetRef sheet;
        const json& name = value["name"];
        // An empty name has to be caught here, since ".csv" alone would pass the file name check
        // below.
        if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
            Drop(path, "has no name");
            return std::nullopt;
        }
        sheet.name = name.get<std::string>();
        // The name becomes a file name in the sheet caches: it must stay inside their folder.
        if (!Paths::SafeJoin(".", sheet.name + ".csv")) {
            Drop(path, fmt::format("has the name \"{}\", which is not a plain file name", sheet.name));
            return std::nullopt;
        }
        const json& id = value["id"];
        bool parsed = false;
        // The JSON parser stores non-negative integers as unsigned and negative ones as signed. A
        // number such as 7.0 is neither and is refused.
        if (id.is_number_unsigned() || (id.is_number_integer() && id.get<int64_t>() >= 0)) {
            // From 9223372036854775808 up the value does not fit int64_t and the conversion would
            // turn it negative.
            if (id.is_number_unsigned() && id.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
                parsed = false;
            } else {
                sheet.id = id.get<int64_t>();
                parsed = true;
            }
        } else if (id.is_string()) {
            // Identifiers beyond 2^53 are safer written as strings.
            const std::string& text = id.get_ref<const std::string&>();
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), sheet.id);
            // from_chars stops at the first character it cannot use, so "12a" parses as 12 and it
            // is the end test that refuses it. "-5" parses whole and fails the sign test; a value
            // too large sets the error.
            parsed =
                error == std::errc() && end == text.data() + text.size() && !text.empty() && sheet.id >= 0;
        }
        if (!parsed) {
            Drop(path, fmt::format("has the id {}, which is not a non-negative 64-bit integer", id.dump()));
            return std::nullopt;
        }
        for (const SheetRef& other : earlier) {
            // The first entry wins. Two sheets with one name would share a cache file. If both id
            // and name match, the message speaks of the id.
            if (other.id == sheet.id || other.name == sheet.name) {
                Drop(path, fmt::format("repeats the {} of sheet \"{}\"", other.id == sheet.id ? "id" : "name",
                                       other.name));
                return std::nullopt;
            }
        }
        return sheet;
    }

    // The unit ids are stored as given; Finish judges them once both files are in.
    void Ads(const json& ads, PlatformConfig& config) {
        for (const auto& [key, value] : ads.items()) {
            if (key == "interstitialUnitId") {
                String(value, "ads.interstitialUnitId", config.adUnits.interstitial);
            } else if (key == "rewardedUnitId") {
                String(value, "ads.rewardedUnitId", config.adUnits.rewarded);
            } else if (key == "breakEverySeconds") {
                Seconds(value, "ads.breakEverySeconds", config.adBreaks.everySeconds);
            } else if (key == "breakEverySecondsAfterFive") {
                Seconds(value, "ads.breakEverySecondsAfterFive", config.adBreaks.everySecondsAfterFive);
            } else if (key == "breakPanelSeconds") {
                Seconds(value, "ads.breakPanelSeconds", config.adBreaks.panelSeconds);
            } else {
                Unknown("ads." + key);
            }
        }
    }

    bool Expect(const json& value, json::value_t type, std::string_view path) {
        if (value.type() == type) return true;
        Log::Warning(fmt::format("{}: \"{}\" must be {}, not {}; it is ignored", _source, path,
                                 type == json::value_t::object ? "an object" : "an array", TypeName(value)));
        return false;
    }

    void String(const json& value, std::string_view path, std::string& into) {
        if (value.is_string()) {
            // An empty string is accepted, so an override can blank a default: "" for
            // sheets.urlTemplate takes the game offline.
            into = value.get<std::string>();
        } else {
            Log::Warning(fmt::format("{}: \"{}\" must be a string, not {}; keeping \"{}\"", _source, path,
                                     TypeName(value), into));
        }
    }

    // A whole number of seconds from 0 to a day.
    void Seconds(const json& value, std::string_view path, int& into) {
        // The type test comes first because get would also convert 2.5 to 2. An unsigned value
        // beyond the int64_t range turns negative in the conversion and is refused as well. What
        // passes fits an int.
        if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 86400) {
            into = value.get<int>();
        } else {
            Log::Warning(fmt::format("{}: \"{}\" must be a whole number of seconds from 0 to 86400, not {}; "
                                     "keeping {}",
                                     _source, path, value.dump(), into));
        }
    }

    void Drop(std::string_view path, std::string_view why) {
        Log::Warning(fmt::format("{}: the sheet \"{}\" {}; it is left out", _source, path, why));
    }

    // Counts each unknown key but keeps the names of the first five: with 8 of them the warning
    // says 8, lists five and ends in ", ...".
    void Unknown(std::string_view path) {
        ++_unknownCount;
        if (_unknown.size() < kUnknownShown) _unknown.push_back(Log::Printable(path));
    }

    // One line for however many there are: a file written for another version may have hundreds.
    void ReportUnknown() {
        if (_unknownCount == 0) return;
        std::string names;
        for (const std::string& name : _unknown)
            names += fmt::format("{}\"{}\"", names.empty() ? "" : ", ", name);
        if (_unknownCount == 1) {
            Log::Warning(fmt::format("{}: unknown setting {} is ignored", _source, names));
        } else {
            Log::Warning(fmt::format("{}: {} unknown settings are ignored: {}{}", _source, _unknownCount,
                                     names, _unknownCount > _unknown.size() ? ", ..." : ""));
        }
    }

    static constexpr size_t kUnknownShown = 5;
    std::string_view _source;
    size_t _unknownCount = 0;
    std::vector<std::string> _unknown;
};

// Valid JSON with another root, such as an array, is refused like broken text. The parse call
// throws on bad input; the exception ends here, and the caller sees nullopt.
std::optional<json> ParseObject(std::string_view text, std::string_view source) {
    try {
        json root = json::parse(text);
        if (root.is_object()) return root;
        Log::Error(fmt::format("{} is not a JSON object; it is ignored", source));
    } catch (const json::exception& error) {
        Log::Error(fmt::format("{} is not valid JSON ({}); it is ignored", source, error.what()));
    }
    return std::nullopt;
}

// Checks that concern the merged result.
void Finish(PlatformConfig& config) {
    std::string& url = config.sheetUrlTemplate;
    if (!url.empty()) {
        bool http = url.starts_with("http://") || url.starts_with("https://");
        bool placeholders = url.find("{0}") != std::string::npos && url.find("{1}") != std::string::npos;
        if (!http || !placeholders) {
            Log::Warning(
                fmt::format("The sheet URL template \"{}\" must be an http(s) address with {{0}} for the "
                            "document and {{1}} for the sheet; sheets stay offline",
                            url));
            // Cleared, not left as it was: online() and SheetUrl take an empty template as the
            // sign of being offline.
            url.clear();
        }
    }

    const AdUnits& units = config.adUnits;
    // Computed from the merged ids, so one file may give the interstitial id and the other the
    // rewarded id.
    config.adsEnabled = units.valid();
    // With both empty, ads count as not configured and an info line is enough; once one is given,
    // each id that fails the test is logged as an error.
    if (units.interstitial.empty() && units.rewarded.empty()) {
        Log::Info("No ad unit ids are configured: ads are off");
    } else {
        for (auto [kind, id] :
             {std::pair{"interstitial", &units.interstitial}, {"rewarded", &units.rewarded}}) {
            if (!AdUnits::IsValidId(*id)) {
                Log::Error(
                    fmt::format("The {} ad unit id \"{}\" is not 16 lowercase hexadecimal characters: ads "
                                "are off",
                                kind, *id));
            }
        }
    }

    if (!config.storePageUrl.empty() && !ExternalLinks::IsOpenable(config.storePageUrl)) {
        Log::Warning(fmt::format("The store page link \"{}\" is not an http(s) address; it is left out",
                                 config.storePageUrl));
        config.storePageUrl.clear();
    }
}

} // namespace

// The pointer leads into `sheets` and is valid until that vector changes; null when no name
// matches.
const SheetRef* SheetDocument::Find(std::string_view name) const {
    auto found =
        std::find_if(sheets.begin(), sheets.end(), [&](const SheetRef& sheet) { return sheet.name == name; });
    return found == sheets.end() ? nullptr : &*found;
}

// The map's transparent comparison finds a string_view without building a string. The pointer
// stays valid until the entry is erased or the config goes away.
const SheetDocument* PlatformConfig::Document(std::string_view role) const {
    auto found = documents.find(role);
    return found == documents.end() ? nullptr : &found->second;
}

std::optional<std::string> PlatformConfig::SheetUrl(std::string_view documentId, int64_t sheetId) const {
    if (sheetUrlTemplate.empty() || documentId.empty()) return std::nullopt;
    std::string document = Http::UrlEncode(documentId);
    std::string sheet = std::to_string(sheetId);
    std::string url;
    std::string_view rest = sheetUrlTemplate;
    // One pass over the template: inserted text is not scanned again, and a repeated placeholder
    // is filled each time. "a/{0}/b={1}" with document D and sheet 7 gives "a/D/b=7"; other braces
    // are copied as they are.
    while (!rest.empty()) {
        if (rest.starts_with("{0}")) {
            url += document;
            rest.remove_prefix(3);
        } else if (rest.starts_with("{1}")) {
            url += sheet;
            rest.remove_prefix(3);
        } else {
            url += rest.front();
            rest.remove_prefix(1);
        }
    }
    return url;
}

PlatformConfig PlatformConfig::Parse(std::string_view defaultsJson, std::string_view defaultsName,
                                     std::string_view overrideJson, std::string_view overrideName) {
    PlatformConfig config;
    // If the defaults cannot be parsed, the member initializers of PlatformConfig stand and the
    // override still applies.
    if (auto defaults = ParseObject(defaultsJson, defaultsName))
        Reader(defaultsName).Apply(*defaults, config);
    if (!overrideJson.empty()) {
        if (auto overrides = ParseObject(overrideJson, overrideName)) {
            Reader(overrideName).Apply(*overrides, config);
        } else {
            Log::Error(fmt::format("Using the default configuration of {}", defaultsName));
        }
    }
    Finish(config);
    return config;
}

PlatformConfig PlatformConfig::Load(const fs::path& defaultsFile, const fs::path& overrideFile) {
    std::optional<std::string> defaults = Paths::ReadTextFile(defaultsFile);
    if (!defaults) {
        Log::Error(
            fmt::format("The default configuration '{}' cannot be read: sheets stay offline and ads are off",
                        defaultsFile.string()));
    }
    std::optional<std::string> overrides = Paths::ReadTextFile(overrideFile);
    // An empty file gets a log line, while a missing one passes silently. The reset then makes
    // both look the same to Parse.
    if (overrides && overrides->empty()) {
        Log::Error(fmt::format("{} is empty; it is ignored", overrideFile.string()));
        overrides.reset();
    }
    // "{}" parses without complaint, so unreadable defaults are not logged a second time. The
    // temporary strings live until Parse returns, which is long enough for its views.
    return Parse(defaults ? *defaults : std::string("{}"), defaultsFile.string(), overrides ? *overrides : "",
                 overrideFile.string());
}

// Both files have the same name, so the folders alone tell them apart. A folder set through Paths
// must be set before this call to count here.
PlatformConfig PlatformConfig::Load() {
    return Load(Paths::ResourcesPath() / kFileName, Paths::PersistentDataPath() / kFileName);
}

} // namespace engine
