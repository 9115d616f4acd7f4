/*
 * Checks how the platform settings are built from a JSON text of defaults and a JSON text of
 * overrides, and what is logged when a value cannot be used. Most tests go through the local Parse
 * helper, which lays the given overrides over fixed defaults; Load does the same from two files.
 * Bad input does not stop the configuration: a wrong value keeps its default, is left out or turns
 * a feature off, depending on the setting. The resulting object then answers for sheets, ads and
 * the store page.
 */
#include "engine/platform/PlatformConfig.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fstream>

namespace engine {
namespace {

// Good values throughout, so a test's override is the only source of trouble. The text does not go
// through fmt, so {0} and {1} stay in the template for SheetUrl to fill with the document and the
// sheet id.
constexpr std::string_view kDefaults = R"({
  "sheets": {
    "urlTemplate": "https://sheets.example/spreadsheets/d/{0}/export?format=csv&gid={1}",
    "documents": {
      "parameters": { "document": "params-doc",
                      "sheets": [ { "name": "Parameters", "id": 11 }, { "name": "Offers", "id": 12 } ] },
      "localization": { "document": "loc-doc", "sheets": [ { "name": "Localization", "id": 21 } ] }
    }
  },
  "ads": { "interstitialUnitId": "0123456789abcdef", "rewardedUnitId": "fedcba9876543210" },
  "storePageUrl": "https://store.example/korvane"
})";

// The two labels name the sources in log messages, which is why tests look for config.json there.
PlatformConfig Parse(std::string_view overrides) {
    return PlatformConfig::Parse(kDefaults, "defaults", overrides, "config.json");
}

TEST(PlatformConfig, TheShippedDefaultsAreCleanOfflineAndHaveAds) {
    LogCapture log;
    testing::TempFolder data("config");
    // The second file does not exist in the new folder. A missing override is normal and logs
    // neither a warning nor an error.
    PlatformConfig config =
        PlatformConfig::Load(Paths::ResourcesPath() / "config.json", data / "config.json");
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(config.online());
    EXPECT_TRUE(config.adsEnabled);
    ASSERT_NE(config.Document("localization"), nullptr);
    EXPECT_NE(config.Document("localization")->Find("Localization"), nullptr);
    EXPECT_FALSE(config.storePageUrl.empty());
}

TEST(PlatformConfig, TheOverrideReplacesOnlyWhatItGives) {
    LogCapture log;
    // Objects are merged key by key, so "localization" keeps its document though the override
    // gives only sheets. The id 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold; read as a double it would end in 2. Id 0 and an empty sheet list are both
    // valid.
    PlatformConfig config = Parse(R"({
        "ads": { "rewardedUnitId": "00000000ffffffff" },
        "sheets": { "documents": {
            "localization": { "sheets": [ { "name": "Texts", "id": "9007199254740993" },
                                          { "name": "Menus", "id": 0 } ] },
            "events": { "document": "ev", "sheets": [] } } }
    })");
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(config.adUnits.interstitial, "0123456789abcdef");
    EXPECT_EQ(config.adUnits.rewarded, "00000000ffffffff");
    EXPECT_TRUE(config.adsEnabled);
    EXPECT_EQ(config.Document("parameters")->document, "params-doc");
    EXPECT_EQ(config.Document("parameters")->sheets.size(), 2u);
    const SheetDocument* localization = config.Document("localization");
    EXPECT_EQ(localization->document, "loc-doc");
    // A list replaces the list, in its order; large ids survive as strings.
    EXPECT_EQ(localization->sheets, (std::vector<SheetRef>{{"Texts", 9007199254740993}, {"Menus", 0}}));
    EXPECT_EQ(config.Document("events")->document, "ev");
    EXPECT_EQ(config.storePageUrl, "https://store.example/korvane");
}

TEST(PlatformConfig, AMalformedOverrideIsLoggedAndTheDefaultsStand) {
    // The first and last texts are not valid JSON. The three between them are, but are no objects,
    // and so are rejected as well.
    for (const char* text : {"{", "[1, 2]", "null", "\"text\"", "{\"ads\": }"}) {
        SCOPED_TRACE(text);
        LogCapture log;
        PlatformConfig config = Parse(text);
        EXPECT_GE(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "config.json"));
        EXPECT_EQ(config.adUnits.rewarded, "fedcba9876543210");
        EXPECT_TRUE(config.online());
    }

    testing::TempFolder data("config");
    std::ofstream(data / "defaults.json") << kDefaults;
    // Creates an empty file. Unlike a missing override, an empty one is an error, and the defaults
    // still stand.
    std::ofstream(data / "config.json") << "";
    LogCapture log;
    PlatformConfig config = PlatformConfig::Load(data / "defaults.json", data / "config.json");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is empty"));
    EXPECT_TRUE(config.adsEnabled);
}

TEST(PlatformConfig, ValuesOfTheWrongKindKeepTheirDefaults) {
    LogCapture log;
    // Each of the five keys costs one warning that gives its full dotted path. null is a wrong
    // kind too; it does not remove the default.
    PlatformConfig config = Parse(R"({ "storePageUrl": 5, "ads": { "interstitialUnitId": null },
                                       "sheets": { "urlTemplate": [], "documents": { "parameters": 3 } },
                                       "colour": "red" })");
    EXPECT_EQ(config.storePageUrl, "https://store.example/korvane");
    EXPECT_EQ(config.adUnits.interstitial, "0123456789abcdef");
    EXPECT_TRUE(config.online());
    EXPECT_EQ(config.Document("parameters")->sheets.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 5);
    for (const char* key : {"\"storePageUrl\"", "\"ads.interstitialUnitId\"", "\"sheets.urlTemplate\"",
                            "\"sheets.documents.parameters\"", "\"colour\""})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, key)) << key;
}

TEST(PlatformConfig, ManyUnknownKeysMakeOneLineWithTheirCountAndTheFirstFew) {
    std::string overrides = "{";
    // 300 keys here and one inside "sheets" make 301. {:03} pads the number with zeros, so the
    // names start at key000.
    for (int i = 0; i < 300; ++i)
        overrides += fmt::format("\"key{:03}\": {}, ", i, i);
    overrides += "\"sheets\": { \"bad\\u0007key\": 1 } }";
    LogCapture log;
    Parse(overrides);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "config.json: 301 unknown settings are ignored: \"key000\", "
                                                "\"key001\", \"key002\", \"key003\", \"key004\", ..."));

    log.Clear();
    // A single unknown key gets a message of its own, with its full path. The JSON escape becomes
    // a control character, which the log shows as \x07 and does not print raw.
    Parse(R"({ "sheets": { "bad\u0007key": 1 } })");
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "config.json: unknown setting \"sheets.bad\\x07key\" is ignored"));
}

TEST(PlatformConfig, ABadAdUnitIdIsLoggedAndLeavesTheAdsOff) {
    // An id is 16 characters from 0-9 and a-f. The cases are upper case, 15 characters, 17
    // characters, a letter past f, and empty.
    for (const char* id :
         {"0123456789ABCDEF", "0123456789abcde", "0123456789abcdef0", "0123456789abcdeg", ""}) {
        SCOPED_TRACE(id);
        LogCapture log;
        // Doubled braces give single ones in the result, so only the {} in the quotes takes the
        // id.
        PlatformConfig config = Parse(fmt::format(R"({{ "ads": {{ "rewardedUnitId": "{}" }} }})", id));
        EXPECT_FALSE(config.adsEnabled);
        EXPECT_TRUE(log.Contains(LogLevel::Error, fmt::format("rewarded ad unit id \"{}\"", id)));
        // The interstitial id is still the good default, so the error names just the bad one, yet
        // the ads are off as a whole.
        EXPECT_FALSE(log.Contains("interstitial ad unit id"));
    }
    LogCapture log;
    // Both ids empty means that ads are not wanted, which is reported as information. One empty id
    // beside a good one is an error, as the last case above shows.
    PlatformConfig none = Parse(R"({ "ads": { "rewardedUnitId": "", "interstitialUnitId": "" } })");
    EXPECT_FALSE(none.adsEnabled);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ads are off"));
}

TEST(PlatformConfig, SheetsWhoseNameOrIdCannotBeUsedAreLeftOut) {
    LogCapture log;
    // Eleven of the thirteen entries are dropped with a warning each. Ids have to be whole numbers
    // from 0 that fit: 18446744073709551615 is 2^64 - 1 and too large, while "6" is accepted as a
    // string. Names and ids have to be unique within the document, and the first entry keeps its
    // place, so "Again" fails on id 1 and the second "Good" on its name.
    PlatformConfig config = Parse(R"({ "sheets": { "documents": { "localization": { "sheets": [
        { "name": "Good", "id": 1 },
        { "name": "../Escape", "id": 2 }, { "name": "a/b", "id": 3 }, { "name": "", "id": 4 },
        { "name": "Negative", "id": -1 }, { "name": "Fraction", "id": 1.5 }, { "name": "Text", "id": "12a" },
        { "name": "Huge", "id": 18446744073709551615 }, { "name": "NoId" }, 7,
        { "name": "Again", "id": 1 }, { "name": "Good", "id": 5 },
        { "name": "Second", "id": "6" } ] } } } })");
    EXPECT_EQ(config.Document("localization")->sheets, (std::vector<SheetRef>{{"Good", 1}, {"Second", 6}}));
    // The file-name check itself also warns for the two names that leave the folder.
    EXPECT_EQ(log.Count(LogLevel::Warning), 13);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "repeats the id of sheet \"Good\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "repeats the name of sheet \"Good\""));
}

TEST(PlatformConfig, SheetUrlsFillTheTemplateWithEncodedValues) {
    PlatformConfig config = Parse("");
    EXPECT_EQ(config.SheetUrl("params-doc", 11),
              "https://sheets.example/spreadsheets/d/params-doc/export?format=csv&gid=11");
    // Without encoding, the slash, question mark and ampersand in the document would change the
    // structure of the address.
    EXPECT_EQ(config.SheetUrl("a b/c?&=", 0),
              "https://sheets.example/spreadsheets/d/a%20b%2Fc%3F%26%3D/export?format=csv&gid=0");
    // Without a document there is no address, even though the template is good.
    EXPECT_EQ(config.SheetUrl("", 0), std::nullopt);

    LogCapture log;
    struct Case {
        const char* urlTemplate;
        bool online;
    };
    const Case cases[] = {
        {"", false},
        {"https://h/{0}/{1}/{0}", true},
        {"http://h/d/{0}", false},
        {"https://h/gid={1}", false},
        {"file:///tmp/{0}/{1}.csv", false},
        {"h/{0}/{1}", false},
    };
    for (const Case& c : cases) {
        PlatformConfig one =
            Parse(fmt::format(R"({{ "sheets": {{ "urlTemplate": "{}" }} }})", c.urlTemplate));
        EXPECT_EQ(one.online(), c.online) << c.urlTemplate;
        EXPECT_EQ(one.SheetUrl("d", 5).has_value(), c.online) << c.urlTemplate;
    }
    // The four refused templates give one warning each. The empty one is a plain way to be offline
    // and logs none, and asking for an address while offline adds none either.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    EXPECT_EQ(Parse(R"({ "sheets": { "urlTemplate": "https://h/{0}/{1}/{0}" } })").SheetUrl("x", 7),
              "https://h/x/7/x");
}

TEST(PlatformConfig, AStorePageThatIsNotAWebAddressIsLeftOut) {
    LogCapture log;
    PlatformConfig config = Parse(R"({ "storePageUrl": "file:///usr/bin/xterm" })");
    // The address becomes empty and does not go back to the default, unlike a value of the wrong
    // kind.
    EXPECT_EQ(config.storePageUrl, "");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

} // namespace
} // namespace engine
