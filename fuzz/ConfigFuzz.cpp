// The configuration reader, with the fuzzer's text in both roles: as the player's override over
// the shipped defaults, and as the defaults themselves. Whatever the text, the result holds only
// values the game can use.

#include "engine/platform/AdService.h"
#include "engine/platform/ExternalLinks.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PlatformConfig.h"
#include "fuzz/FuzzSupport.h"

#include <string>

using engine::PlatformConfig;

namespace {

std::string shippedDefaults;

void Check(const PlatformConfig& config) {
    KORVANE_FUZZ_CHECK(config.adsEnabled == config.adUnits.valid());
    if (config.online()) {
        const std::string& url = config.sheetUrlTemplate;
        KORVANE_FUZZ_CHECK(url.starts_with("http://") || url.starts_with("https://"));
        KORVANE_FUZZ_CHECK(url.find("{0}") != std::string::npos && url.find("{1}") != std::string::npos);
    }
    KORVANE_FUZZ_CHECK(config.storePageUrl.empty() || engine::ExternalLinks::IsOpenable(config.storePageUrl));
    for (const auto& [role, document] : config.documents) {
        KORVANE_FUZZ_CHECK(config.Document(role) == &document);
        for (size_t i = 0; i < document.sheets.size(); ++i) {
            const engine::SheetRef& sheet = document.sheets[i];
            // Sheet names become cache file names: they must stay inside the cache folder.
            KORVANE_FUZZ_CHECK(engine::Paths::SafeJoin(".", sheet.name + ".csv").has_value());
            KORVANE_FUZZ_CHECK(sheet.id >= 0);
            KORVANE_FUZZ_CHECK(document.Find(sheet.name) == &sheet);
            for (size_t j = 0; j < i; ++j)
                KORVANE_FUZZ_CHECK(document.sheets[j].id != sheet.id);
            auto url = config.SheetUrl(document.document, sheet.id);
            KORVANE_FUZZ_CHECK(url.has_value() == (config.online() && !document.document.empty()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    auto text = engine::Paths::ReadTextFile(KORVANE_FUZZ_DATA_DIR "/config.json");
    if (!text) {
        std::fprintf(stderr, "cannot read the shipped %s\n", KORVANE_FUZZ_DATA_DIR "/config.json");
        std::abort();
    }
    shippedDefaults = *text;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = Korvane::fuzz::Text(data, size);
    Check(PlatformConfig::Parse(shippedDefaults, "data/config.json", text, "config.json"));
    Check(PlatformConfig::Parse(text, "data/config.json"));
    return 0;
}
