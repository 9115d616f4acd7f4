#pragma once

#include "engine/platform/AdService.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One sheet of a remote spreadsheet document: `name` is the base name of its cached and bundled
// files (<name>.csv), `id` its sheet identifier within the document.
struct SheetRef {
    std::string name;
    int64_t id = 0;

    bool operator==(const SheetRef&) const = default;
};

struct SheetDocument {
    // The document identifier ({0} of the URL template); empty means the document is not synced.
    std::string document;
    // In the order they are fetched.
    std::vector<SheetRef> sheets;

    const SheetRef* Find(std::string_view name) const;
};

// How often the game pauses for an ad break, in seconds of play, and how long the break's
// panel counts down before the ad.
struct AdBreakTimings {
    int everySeconds = 180;
    int everySecondsAfterFive = 300;
    int panelSeconds = 3;
};

// Where the game finds its outside services: config.json of the persistent data folder over the
// defaults in data/config.json (see docs/data/config.md). Every value is checked when read; a bad
// one is logged and the default stands (for the ad units: the ads stay off).
struct PlatformConfig {
    static constexpr std::string_view kFileName = "config.json";

    // An http(s) address with {0} for the document and {1} for the sheet identifier; empty means
    // offline: the game runs on its cached and bundled sheets.
    std::string sheetUrlTemplate;
    // Spreadsheet documents by the role the game gives them ("parameters", "localization").
    std::map<std::string, SheetDocument, std::less<>> documents;
    AdUnits adUnits;
    AdBreakTimings adBreaks;
    // Both ad unit identifiers are valid: the ad service may be started.
    bool adsEnabled = false;
    // The game's own page in the store, opened when the in-app review flow has no ticket.
    std::string storePageUrl;

    bool online() const { return !sheetUrlTemplate.empty(); }
    const SheetDocument* Document(std::string_view role) const;
    // The template filled with the URL-encoded document identifier and the sheet identifier in
    // decimal; nullopt when offline or when no document identifier is given.
    std::optional<std::string> SheetUrl(std::string_view documentId, int64_t sheetId) const;

    // data/config.json of the resources folder, then config.json of the persistent data folder.
    static PlatformConfig Load();
    // A missing override file is normal; a malformed one is logged and ignored as a whole.
    static PlatformConfig Load(const std::filesystem::path& defaultsFile,
                               const std::filesystem::path& overrideFile);
    // The same from texts; the names only appear in log lines. An empty override is none.
    static PlatformConfig Parse(std::string_view defaultsJson, std::string_view defaultsName,
                                std::string_view overrideJson = {}, std::string_view overrideName = {});
};

} // namespace engine
