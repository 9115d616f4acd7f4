/*
 * Drives the analytics, review, link and ad services inside a TestWorld, where the tests move time
 * on by asking for frames or seconds. The usual path is to take Services::Current(), hand it a
 * fake through a Set call that returns the concrete type, make a request, and advance the world so
 * that the answer arrives. Callbacks write into local variables, so the awaited frames must run
 * before those locals go out of scope. Where a service gives back little to inspect, the log
 * captured by the world serves as the evidence.
 */
#include "engine/platform/Services.h"

#include "engine/platform/Paths.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {
using testing::TempFolder;
using testing::TestWorld;

// Splits at '\n' alone, so a raw line break inside a record would show up as an extra line. A
// trailing newline adds no empty entry, and a file that cannot be opened gives an empty list.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- Analytics ----------------------------------------------------------------------------------

TEST(Analytics, EachEventIsOneLineOfJsonAndKeptInMemory) {
    TestWorld world;
    TempFolder folder("analytics");
    // The folder is made on the first event.
    JsonLinesAnalytics analytics(folder / "data" / "analytics.jsonl");
    analytics.Send("Death");
    world.Seconds(1.5f);
    // The quotes and the line break in the value must be escaped by the writer: a raw break would
    // make four lines of the three events.
    analytics.Send("ItemSelected", {{"item", "laser \"rifle\"\n2"}, {"slot", "1"}});
    // None of these bytes form valid UTF-8: 0xff and 0xfe cannot occur in it, 0xc3 is a lead byte
    // with nothing after it, and 0x80 is a continuation byte without a lead.
    analytics.Send("Trigger_\xff\xfe broken", {{"\xc3", "\x80\x80"}});

    std::vector<std::string> lines = FileLines(folder / "data" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    std::vector<nlohmann::json> parsed;
    for (const std::string& line : lines) {
        // Throws, and fails the test, on a line that is not JSON.
        parsed.push_back(nlohmann::json::parse(line));
    }
    EXPECT_EQ(parsed[0]["event"], "Death");
    EXPECT_EQ(parsed[0]["time"], "2026-06-01T12:00:00.000Z");
    EXPECT_EQ(parsed[0]["realtime"], 0.0);
    EXPECT_EQ(parsed[0]["params"], nlohmann::json::object());
    EXPECT_EQ(parsed[1]["event"], "ItemSelected");
    EXPECT_NEAR(parsed[1]["realtime"].get<double>(), 1.5, 1e-3);
    EXPECT_EQ(parsed[1]["params"]["item"], "laser \"rifle\"\n2");
    EXPECT_EQ(parsed[1]["params"]["slot"], "1");
    // Bytes that are not UTF-8 become U+FFFD instead of breaking the line.
    EXPECT_EQ(parsed[2]["event"], "Trigger_\xef\xbf\xbd\xef\xbf\xbd broken");

    ASSERT_EQ(analytics.Events().size(), 3u);
    EXPECT_EQ(analytics.Events()[1].name, "ItemSelected");
    EXPECT_EQ(analytics.Events()[1].params, (AnalyticsParams{{"item", "laser \"rifle\"\n2"}, {"slot", "1"}}));
    // 1780315200 is 2026-06-01 12:00:00 UTC, the same time as the first event. Advancing the world
    // by 1.5 seconds moves the realtime value but leaves its calendar clock where it was.
    EXPECT_EQ(analytics.Events()[1].time, DateTime::FromUnixSeconds(1780315200));
}

TEST(Analytics, AFileThatCannotBeWrittenIsReportedOnceAndEventsAreStillKept) {
    TestWorld world;
    TempFolder folder("analytics");
    // The temporary stream closes at the end of this statement, leaving a regular file where the
    // analytics path below needs a folder.
    std::ofstream(folder / "plain") << "not a folder";
    JsonLinesAnalytics analytics(folder / "plain" / "analytics.jsonl");
    analytics.Send("one");
    analytics.Send("two");
    // Two failed sends, one error line: the failure is not repeated for each event.
    EXPECT_EQ(world.log().Count(LogLevel::Error), 1);
    EXPECT_EQ(analytics.Events().size(), 2u);

    // Memory only: no file anywhere.
    JsonLinesAnalytics memory;
    memory.Send("three");
    EXPECT_EQ(memory.Events().size(), 1u);
    EXPECT_TRUE(memory.file().empty());
}

// ---- Review -------------------------------------------------------------------------------------

TEST(Review, WithoutATicketTheStorePagePathRuns) {
    TestWorld world;
    Services& services = Services::Current();
    std::vector<ReviewTicketResult> answers;
    services.review().RequestReviewTicket(
        [&](const ReviewTicketResult& result) { answers.push_back(result); });
    // Answers come in a frame, never inside the request.
    EXPECT_TRUE(answers.empty());
    world.Frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ticket.has_value());
    EXPECT_NE(answers[0].error, "");

    std::vector<ReviewLaunchResult> launches;
    // A ticket that no service handed out still gets an answer, and that answer is a refusal.
    services.review().LaunchReview(ReviewTicket{"made-up"},
                                   [&](const ReviewLaunchResult& r) { launches.push_back(r); });
    world.Frames(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_FALSE(launches[0].ok);
}

TEST(Review, TheFakeGrantsATicketThatLaunchesOnce) {
    TestWorld world;
    // Ownership moves into the services; the returned reference keeps the fake's own type, which
    // the counters and switches used below need.
    auto& review = Services::Current().SetReview(std::make_unique<FakeReviewService>());
    std::optional<ReviewTicket> ticket;
    review.RequestReviewTicket([&](const ReviewTicketResult& result) { ticket = result.ticket; });
    world.Frames(1);
    ASSERT_TRUE(ticket.has_value());
    EXPECT_EQ(review.ticketRequests(), 1);

    std::vector<bool> launched;
    auto record = [&](const ReviewLaunchResult& result) { launched.push_back(result.ok); };
    // All three launches are queued before a frame runs. The answers keep the order of the calls:
    // the first use succeeds, the second finds the ticket spent, and the forged id is refused.
    review.LaunchReview(*ticket, record);
    review.LaunchReview(*ticket, record);
    review.LaunchReview(ReviewTicket{"forged"}, record);
    EXPECT_TRUE(launched.empty());
    world.Frames(1);
    EXPECT_EQ(launched, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(review.launches(), std::vector<std::string>{ticket->id});

    review.SetGrantsTickets(false);
    // Without this flag the test would also pass if the callback did not run, because the
    // expectation sits inside it.
    bool answered = false;
    review.RequestReviewTicket([&](const ReviewTicketResult& result) {
        answered = true;
        EXPECT_FALSE(result.ticket.has_value());
    });
    world.Frames(1);
    EXPECT_TRUE(answered);
}

// ---- External links -----------------------------------------------------------------------------

TEST(ExternalLinks, HeadlessLinksAreLoggedAndOnlyWebAddressesOpen) {
    TestWorld world;
    ExternalLinks& links = Services::Current().links();
    EXPECT_TRUE(links.OpenUrl("https://korvane.example/store?id=1"));
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "https://korvane.example/store?id=1"));
    // The refused list covers an empty link, other schemes, a bare path, a missing host, blanks
    // and line breaks in the host, and text that starts like a command-line option.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "steam://run/1",
                            "/usr/bin/xterm", "https://", "https://a b", "https://a\nb", "-e https://x"}) {
        // Cleared for each link so that the count of one below belongs to this link alone.
        world.log().Clear();
        EXPECT_FALSE(links.OpenUrl(bad)) << bad;
        EXPECT_EQ(world.log().Count(LogLevel::Warning), 1) << bad;
    }
    for (const char* good : {"http://a", "HTTPS://A.example/x", "mailto:team@korvane.example"})
        EXPECT_TRUE(ExternalLinks::IsOpenable(good)) << good;

    // The recording version applies the same filter: the file link is not in its list.
    RecordingExternalLinks recording;
    recording.OpenUrl("https://a.example");
    recording.OpenUrl("file:///x");
    EXPECT_EQ(recording.opened(), std::vector<std::string>{"https://a.example"});
}

// ---- Services -----------------------------------------------------------------------------------

TEST(Services, AdsStartOnlyWithAValidConfiguration) {
    TestWorld world;
    Services& services = Services::Current();
    EXPECT_FALSE(services.config().adsEnabled);
    EXPECT_FALSE(services.InitializeAds());
    EXPECT_TRUE(world.log().Contains(LogLevel::Info, "Ads are off"));
    // Time alone must not start the ads after a refused InitializeAds.
    world.Seconds(5);
    EXPECT_FALSE(services.ads().IsInitialized());

    services.SetConfig(PlatformConfig::Parse(
        R"({ "ads": { "interstitialUnitId": "0123456789abcdef", "rewardedUnitId": "fedcba9876543210" } })",
        "test"));
    // With these options the service is initialized by 0.6 seconds but has no rewarded ad yet; at
    // 1.6 seconds it has one.
    auto& ads = services.SetAds(std::make_unique<SimulatedAdService>(SimulatedAdOptions{0.5, 1, 1, 1}));
    ASSERT_TRUE(services.InitializeAds());
    // The world pumps the service: no one calls Update by hand here.
    world.Seconds(0.6f);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_FALSE(ads.IsRewardedReady());
    world.Seconds(1.0f);
    EXPECT_TRUE(ads.IsRewardedReady());

    // A new service starts without unit ids, so InitializeAds has to run again to pass it the ones
    // from the configuration.
    auto& scripted = services.SetAds(std::make_unique<ScriptedAdService>());
    ASSERT_TRUE(services.InitializeAds());
    EXPECT_EQ(scripted.units().interstitial, "0123456789abcdef");
}

TEST(Services, AServiceCanBeReplacedFromInsideItsOwnReport) {
    TestWorld world;
    Services& services = Services::Current();
    auto& first = services.SetAds(std::make_unique<ScriptedAdService>());
    int replaced = 0;
    // The handler replaces the service while that service is still walking its handler list, so
    // the old object must outlive the call. The second handler shows that the walk carried on to
    // its end.
    first.OnLoaded.Add([&](AdKind) {
        services.SetAds(std::make_unique<ScriptedAdService>());
        ++replaced;
    });
    bool laterHandlerRan = false;
    first.OnLoaded.Add([&](AdKind) { laterHandlerRan = true; });
    first.ReportLoaded(AdKind::Rewarded);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(laterHandlerRan);
    EXPECT_NE(&services.ads(), static_cast<AdService*>(&first));
    // Frames after the swap must run with the new service in place.
    world.Frames(2);
}

TEST(Services, TheGameSetupReadsBothConfigFilesAndWritesAnalyticsIntoTheDataFolder) {
    TempFolder data("services-data");
    TempFolder resources("services-resources");
    Paths::SetPersistentDataPath(data.path());
    Paths::SetResourcesPath(resources.path());
    std::ofstream(resources / "config.json") << R"({ "storePageUrl": "https://default.example",
        "ads": { "interstitialUnitId": "0123456789abcdef", "rewardedUnitId": "fedcba9876543210" } })";
    // The data folder's file sets just the store page, so it wins for that key while the ads
    // section still comes from the resources folder.
    std::ofstream(data / "config.json") << R"({ "storePageUrl": "https://override.example" })";
    {
        TestWorld world;
        Services& services = Services::Current();
        services.UseGameSetup();
        EXPECT_EQ(services.config().storePageUrl, "https://override.example");
        EXPECT_TRUE(services.config().adsEnabled);
        EXPECT_FALSE(services.config().online());
        services.analytics().Send("Death");
    }
    // The paths are global, so they are reset before the ASSERT below can leave the test; later
    // tests would otherwise look into deleted folders. The world has already ended by now, and the
    // file is read after that.
    Paths::SetPersistentDataPath({});
    Paths::SetResourcesPath({});
    std::vector<std::string> lines = FileLines(data / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "Death");
}

} // namespace
} // namespace engine
