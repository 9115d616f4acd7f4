/*
 * Runs the sheet updater against a local HTTP server, temporary folders and a simulated world, and
 * checks which copy of the sheets ends up serving: downloaded, cached or bundled. A typical test
 * fills the folders and the stored version, starts the component, then steps frames until the sync
 * is reported or an expected error is logged. The address template takes the table id and the
 * sheet id, so "/doc/0" answers the version and "/doc/1" and "/doc/2" answer the two sheets. The
 * sources carry different values for the same key, so the value read back tells where it came
 * from. The localization sync is put through similar failures.
 */
#include "foundation/data/DataUpdater.h"
#include "engine/platform/Http.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Services.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
using engine::testing::LocalHttpServer;
using engine::testing::TestWorld;

namespace {

// The folder is made first because an ofstream creates no directories. The stream is a temporary,
// so the text is flushed and the file closed before the caller goes on.
void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// An unreadable file comes back as "<missing>", so a failed comparison prints something telling.
std::string ReadFile(const std::filesystem::path& file) {
    return Paths::ReadTextFile(file).value_or("<missing>");
}

// A persistent folder and a resources folder of the test's own, and a world whose
// sheet links point at `urlTemplate`.
class DataUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetPersistentDataPath(data.path());
        Paths::SetResourcesPath(resources.path());
        // Bundled speed is 1 and bundled hello is "bundled"; the tests put other values in the
        // cache (4 or 6) or on the server (2.5 or 99).
        WriteFile(resources.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,1\n");
        WriteFile(resources.path() / "Sheets" / "Offers.csv", "key,t\nhello,bundled\n");
    }
    void TearDown() override {
        // Clears both overrides, so that later tests do not inherit this fixture's folders.
        Paths::SetPersistentDataPath({});
        Paths::SetResourcesPath({});
    }

    // Needs a running world, since both the config and the object belong to it. Sheet ids 1 and 2
    // become the last part of the request address.
    DataUpdater& Start(TestWorld& world, std::string urlTemplate) {
        PlatformConfig config;
        config.sheetUrlTemplate = std::move(urlTemplate);
        Services::Current().SetConfig(config);
        GameObject& object = world.Create("updater");
        // Kept inactive while the fields are filled in; the activation at the end starts the
        // component with its ids, its config and the listener in place.
        object.SetActive(false);
        auto& updater = object.AddComponent<DataUpdater>();
        updater.TableId = "doc";
        updater.ParametersSheet = {"Parameters", 1};
        updater.OffersSheet = {"Offers", 2};
        DataUpdater::OnSynced->Add([this] { ++synced; });
        object.SetActive(true);
        return updater;
    }
    // Gives up after 2500 frames, at least 5 seconds with the 2 ms sleeps. The sleep lets real
    // time pass for the server's answers, which the simulated frames alone would not do. Returning
    // does not mean success, so the caller checks for that.
    void RunUntilSynced(TestWorld& world) {
        for (int i = 0; i < 2500 && !DataUpdater::Synced(); ++i) {
            world.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    engine::testing::TempFolder data{"sheets-data"};
    engine::testing::TempFolder resources{"sheets-res"};
    int synced = 0;
};

} // namespace

TEST_F(DataUpdaterTest, ANewerVersionDownloadsBothSheetsCachesThemAndSyncsOnce) {
    LocalHttpServer server;
    // The blanks and the line break around the 7 are deliberate: the stored version below shows
    // that they do not spoil the number.
    server.Route("/doc/0", {200, " 7 \n"});
    server.Route("/doc/1", {200, "key,a,b\nspeed,,2.5\n"});
    server.Route("/doc/2", {200, "key,text\noffer,\"Big, bold\"\n"});
    TestWorld world;
    Start(world, server.Url("/{0}/{1}"));
    RunUntilSynced(world);
    ASSERT_TRUE(DataUpdater::Synced());
    EXPECT_EQ(synced, 1);
    // The empty cell under "a" counts as 0 and keeps its place, so 2.5 stays in the second column.
    // GetValue reads the first column, hence 0 and not 2.5.
    EXPECT_EQ(*DataUpdater::GetData("speed"), (std::vector<float>{0, 2.5f}));
    EXPECT_EQ(DataUpdater::GetValue("speed"), 0.0f);
    // An unknown key gives -FLT_MAX, which a caller can tell from a real 0.
    EXPECT_EQ(DataUpdater::GetValue("missing"), -FLT_MAX);
    // The comma inside the quotes is still a marker here; GetStringData does not turn it back.
    EXPECT_EQ(DataUpdater::GetStringData("offer")->at(0), "Big[_comma_] bold");
    EXPECT_EQ(Prefs::GetInt("dataVersion"), 7);
    // The cache holds the text as downloaded, not the prepared form with markers.
    EXPECT_EQ(ReadFile(data.path() / "Sheets" / "Parameters.csv"), "key,a,b\nspeed,,2.5\n");
    // Further frames show that the event is not raised again.
    world.Frames(5);
    EXPECT_EQ(synced, 1);
}

TEST_F(DataUpdaterTest, TheSameVersionReadsTheCacheWithoutDownloading) {
    LocalHttpServer server;
    server.Route("/doc/0", {200, "3"});
    // A fetch of this sheet would fail and leave "failed" in the log, which the last check looks
    // for.
    server.Route("/doc/1", {500, "must not be fetched"});
    WriteFile(data.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,4\n");
    WriteFile(data.path() / "Sheets" / "Offers.csv", "key,t\n");
    TestWorld world;
    // Equals the version the server answers, so the cached files are used. It has to be stored
    // before Start.
    Prefs::SetInt("dataVersion", 3);
    Start(world, server.Url("/{0}/{1}"));
    RunUntilSynced(world);
    ASSERT_TRUE(DataUpdater::Synced());
    EXPECT_EQ(DataUpdater::GetValue("speed"), 4.0f);
    EXPECT_FALSE(world.log().Contains(LogLevel::Error, "failed"));
}

TEST_F(DataUpdaterTest, AFailedSecondDownloadKeepsTheOldCacheAndVersion) {
    LocalHttpServer server;
    server.Route("/doc/0", {200, "9"});
    // The first sheet arrives whole, with speed 99, and only the second fails. The cache must
    // still hold 4 afterwards: the sheets are stored as a set or not at all.
    server.Route("/doc/1", {200, "key,v\nspeed,99\n"});
    server.Route("/doc/2", {404, "gone"});
    WriteFile(data.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,4\n");
    TestWorld world;
    Prefs::SetInt("dataVersion", 3);
    Start(world, server.Url("/{0}/{1}"));
    // Waits for the log line, because no sync ever comes in this case.
    for (int i = 0; i < 2500 && !world.log().Contains(LogLevel::Error, "'Offers' failed"); ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "downloading 'Offers' failed"));
    // Still 3 while the server says 9, so the stored number goes on describing the files in the
    // cache.
    EXPECT_EQ(Prefs::GetInt("dataVersion"), 3);
    EXPECT_EQ(ReadFile(data.path() / "Sheets" / "Parameters.csv"), "key,v\nspeed,4\n");
    EXPECT_FALSE(DataUpdater::Synced());
}

TEST_F(DataUpdaterTest, WithoutAServerTheCacheThenTheBundledSheetsServe) {
    {
        // The block ends the first world before the second one is made. The cache is empty here,
        // so both sheets come from the resources.
        TestWorld world;
        Start(world, "http://127.0.0.1:9/{0}/{1}"); // nothing listens there
        RunUntilSynced(world);
        ASSERT_TRUE(DataUpdater::Synced());
        EXPECT_EQ(DataUpdater::GetValue("speed"), 1.0f) << "bundled";
        EXPECT_EQ(DataUpdater::GetStringData("hello")->at(0), "bundled");
    }
    // Only this sheet gets a cached copy; its 6 goes before the bundled 1.
    WriteFile(data.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,6\n");
    TestWorld world;
    Start(world, ""); // offline
    RunUntilSynced(world);
    EXPECT_EQ(DataUpdater::GetValue("speed"), 6.0f) << "cached";
}

TEST_F(DataUpdaterTest, ANumberCellThatIsNotANumberIsLoggedWithTheSheetsName) {
    // With no address and no cache the bundled sheet is the last source, so a bad cell in it
    // leaves the updater without a sync. Three frames are enough, as no request is waited for.
    WriteFile(resources.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,fast\n");
    TestWorld world;
    Start(world, "");
    world.Frames(3);
    EXPECT_FALSE(DataUpdater::Synced());
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Sheet 'Parameters'"));
}

TEST_F(DataUpdaterTest, LocalizationSyncChoosesTheSystemLanguageOrEnglish) {
    WriteFile(resources.path() / "Localization" / "Localization.csv", "Key,English,German\nhi,Hello,Hallo\n");
    // German has a column in the sheet and is chosen. French has none, so the sync settles for
    // English.
    for (auto [locale, expected] :
         {std::pair{"de_DE.UTF-8", "German"}, std::pair{"fr_FR.UTF-8", "English"}}) {
        ::setenv("LC_ALL", locale, 1);
        TestWorld world;
        GameObject& object = world.Create("loc");
        object.AddComponent<Korvane::LocalizationSyncRuntime>();
        world.Frames(1);
        EXPECT_EQ(Services::Current().localization().Language(), expected) << locale;
        EXPECT_TRUE(world.log().Contains(LogLevel::Info, "systemLanguage = "));
    }
    ::unsetenv("LC_ALL");
}

TEST_F(DataUpdaterTest, ADownloadedSetThatDoesNotParseIsNeitherCachedNorVersioned) {
    struct Case {
        const char* what;
        std::string parameters;
        std::string offers;
    };
    // All of these arrive with status 200, so only their content can give them away. In the last
    // case the first sheet is good: its 99 must not reach the cache before the second sheet has
    // been parsed too.
    const Case cases[] = {
        {"a number cell that is not a number", "key,v\nspeed,fast\n", "key,t\noffer,new\n"},
        {"an error page with a success status", "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n",
         "key,t\noffer,new\n"},
        {"the second sheet is a page", "key,v\nspeed,99\n", "<html>\nquota exceeded\n</html>"},
    };
    for (const Case& c : cases) {
        LocalHttpServer server;
        server.Route("/doc/0", {200, "9"});
        server.Route("/doc/1", {200, c.parameters});
        server.Route("/doc/2", {200, c.offers});
        // The data folder is shared by the cases, so each one starts again from a cached
        // Parameters sheet and no Offers sheet.
        WriteFile(data.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,4\n");
        std::filesystem::remove(data.path() / "Sheets" / "Offers.csv");
        TestWorld world;
        Prefs::SetInt("dataVersion", 3);
        Start(world, server.Url("/{0}/{1}"));
        for (int i = 0; i < 2500 && !world.log().Contains(LogLevel::Error, "is refused"); ++i) {
            world.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(world.log().Contains(LogLevel::Error, "is refused")) << c.what;
        EXPECT_EQ(Prefs::GetInt("dataVersion"), 3) << c.what;
        EXPECT_EQ(ReadFile(data.path() / "Sheets" / "Parameters.csv"), "key,v\nspeed,4\n") << c.what;
        EXPECT_FALSE(std::filesystem::exists(data.path() / "Sheets" / "Offers.csv")) << c.what;
    }
}

TEST_F(DataUpdaterTest, AVersionAnswerThatIsNotANumberIsAFailedCheck) {
    LocalHttpServer server;
    // The body mixes a line break, a control byte and a byte that is not valid UTF-8, to see how
    // the log shows them.
    server.Route("/doc/0", {200, "<html>\n\x01\xff</html>"});
    server.Route("/doc/1", {500, "must not be fetched"});
    WriteFile(data.path() / "Sheets" / "Parameters.csv", "key,v\nspeed,4\n");
    TestWorld world;
    Start(world, server.Url("/{0}/{1}"));
    RunUntilSynced(world);
    // A failed version check still ends in a sync from the sheets at hand, unlike a refused
    // download.
    ASSERT_TRUE(DataUpdater::Synced());
    EXPECT_EQ(DataUpdater::GetValue("speed"), 4.0f) << "cached";
    // Only Parameters is cached, so this sheet comes from the resources: the source is chosen for
    // each sheet by itself.
    EXPECT_EQ(DataUpdater::GetStringData("hello")->at(0), "bundled");
    // The log holds the escapes as plain text: the line break becomes \x0a, and the other two
    // bytes \x01 and \xff.
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "'<html>\\x0a\\x01\\xff</html>'"));
}

TEST_F(DataUpdaterTest, ACachedSheetThatCannotBeReadGivesWayToTheBundledOne) {
    // Larger than any download may be: refused unread.
    std::filesystem::create_directories(data.path() / "Sheets");
    std::ofstream(data.path() / "Sheets" / "Parameters.csv") << "key,v\n";
    // Grows the file to one byte past the limit, filled with zeros, without building that much
    // text in memory.
    std::filesystem::resize_file(data.path() / "Sheets" / "Parameters.csv", Http::kMaxBodyBytes + 1);
    TestWorld world;
    Start(world, "");
    RunUntilSynced(world);
    ASSERT_TRUE(DataUpdater::Synced());
    EXPECT_EQ(DataUpdater::GetValue("speed"), 1.0f) << "bundled";
    EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "is larger than 64 MiB"));
}

TEST_F(DataUpdaterTest, AFailedLocalizationSyncFallsBackToTheSheetsAtHand) {
    WriteFile(resources.path() / "Localization" / "Localization.csv", "Key,English\nhi,Hello\n");
    struct Case {
        const char* what;
        LocalHttpServer::Reply version;
        LocalHttpServer::Reply sheet;
    };
    // The last two cases serve a good sheet saying "Remote" behind a failed version check; "Hello"
    // shows that it was not used.
    const Case cases[] = {
        {"a sheet without a language column", {200, "5"}, {200, "Key\nhi\n"}},
        {"an error page", {200, "5"}, {200, "<!DOCTYPE html>\n<html>Sign in</html>"}},
        {"a failed download", {200, "5"}, {404, "gone"}},
        {"a version that is not a number", {200, "five"}, {200, "Key,English\nhi,Remote\n"}},
        {"a failed version check", {503, "busy"}, {200, "Key,English\nhi,Remote\n"}},
    };
    for (const Case& c : cases) {
        LocalHttpServer server;
        // 0 asks for the version; 7 is the sheet id given to the component below.
        server.Route("/loc/0", c.version);
        server.Route("/loc/7", c.sheet);
        PlatformConfig config;
        config.sheetUrlTemplate = server.Url("/{0}/{1}");
        TestWorld world;
        Services::Current().SetConfig(config);
        GameObject& object = world.Create("loc");
        object.SetActive(false);
        auto& sync = object.AddComponent<Korvane::LocalizationSyncRuntime>();
        sync.TableId = "loc";
        sync.Sheets = {{"Localization", 7}};
        object.SetActive(true);
        auto& table = Services::Current().localization();
        // The key only appears once a sheet has been loaded, so it serves as the signal that the
        // fallback is done.
        for (int i = 0; i < 2500 && !table.HasKey("hi"); ++i) {
            world.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(table.Localize("hi"), "Hello") << c.what;
        // Neither a version nor a file may stay behind, or a later run would take the failed sync
        // for a finished one.
        EXPECT_FALSE(Prefs::HasKey("locVersion")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(data.path() / "Localization" / "Localization.csv")) << c.what;
    }
}
