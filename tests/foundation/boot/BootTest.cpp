/*
 * Tests what the game does at startup and what it remembers between launches. A launch is
 * simulated by a new TestWorld, and two launches share their memory by opening the same settings
 * database in a temporary folder. Several tests create the object inactive, add the component, set
 * its fields and only then activate it, so that the fields are in place when the component starts
 * up. Running a frame then lets startup work and pending destruction finish before the results are
 * read.
 */
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "foundation/boot/ChangePlayerLoop.h"
#include "foundation/boot/FirstPlayChecker.h"
#include "foundation/boot/PC_Controls.h"
#include "foundation/boot/SaveDestroy.h"
#include "foundation/data/AnalyticsSender.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

using namespace engine;
using engine::testing::TestWorld;

namespace {
// Owns a folder for the length of a test and deletes it with its contents at the end. Declare it
// before any TestWorld that keeps its settings there: locals are destroyed in reverse order, so
// the world goes first and the folder after it.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps folders within one process apart.
        path = std::filesystem::temp_directory_path() /
               ("korvane-boot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    static inline int counter = 0;
};

// Works on the current world, so a TestWorld has to exist first. Call it before the code under
// test reads or writes a setting, or those values go to the store that was there before.
void UseStoreIn(const std::filesystem::path& folder) {
    World::Current().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "settings.db"));
}
} // namespace

TEST(FirstPlayCheckerTest, FirstSecondAndThirdLaunch) {
    TempFolder folder;
    struct Launch {
        bool first, second;
        bool hasSp;
    };
    // One row for each launch. The "sp" key is missing after the first launch and present from the
    // second on, while the third launch counts as neither first nor second.
    const Launch launches[] = {{true, false, false}, {false, true, true}, {false, false, true}};
    for (size_t i = 0; i < std::size(launches); ++i) {
        TestWorld world;
        UseStoreIn(folder.path);
        world.Create("checker").AddComponent<FirstPlayChecker>();
        EXPECT_EQ(FirstPlayChecker::IsFirstPlay(), launches[i].first) << "launch " << i + 1;
        EXPECT_EQ(FirstPlayChecker::IsSecondPlay(), launches[i].second) << "launch " << i + 1;
        // The fallback of 1 differs from the expected 0, so this passes only if 0 was really
        // stored.
        EXPECT_EQ(Prefs::GetInt("fp", 1), 0);
        EXPECT_EQ(Prefs::HasKey("sp"), launches[i].hasSp);
        // The first launch's UTC time, month/day/year with a 24-hour clock (the test clock).
        EXPECT_EQ(Prefs::GetString("fpDate"), "06/01/2026 12:00:00");
    }
}

TEST(SaveDestroyTest, DestroyedOnceStaysDestroyedAndOtherValuesKeepIt) {
    TempFolder folder;
    {
        TestWorld world;
        UseStoreIn(folder.path);
        // Stored before the component wakes, so it finds a value for its key that is present but
        // not 1.
        Prefs::SetInt("crate2", 2);
        GameObject& kept = world.Create("kept");
        kept.SetActive(false);
        kept.AddComponent<SaveDestroy>()._saveId = "crate2";
        kept.SetActive(true);
        GameObject& once = world.Create("once");
        once.SetActive(false);
        once.AddComponent<SaveDestroy>()._saveId = "crate1";
        once.SetActive(true);
        world.Frames(1);
        EXPECT_NE(GameObject::Find("kept"), nullptr) << "a key holding 2 is not 1";
        // Destroying the object this way also stores 1 under its id, which is what the second
        // world below relies on.
        once.GetComponent<SaveDestroy>()->DestroyThis();
        world.Frames(1);
        EXPECT_EQ(Prefs::GetInt("crate1"), 1);
    }
    // The first world ended with the block above, so the stored 1 in the shared database is all
    // that links the two. The new object with the same id is gone after one frame.
    TestWorld later;
    UseStoreIn(folder.path);
    GameObject& again = later.Create("once");
    again.SetActive(false);
    again.AddComponent<SaveDestroy>()._saveId = "crate1";
    again.SetActive(true);
    later.Frames(1);
    EXPECT_EQ(GameObject::Find("once"), nullptr);
}

TEST(AnalyticsSenderTest, KeyedEventsKeepOnlyTheLastPackWithBlanksReplaced) {
    TestWorld world;
    using Korvane::Network::AnalyticsSender;
    EXPECT_EQ(AnalyticsSender::RemoveSpaces("one two three"), "one_two_three");
    EXPECT_EQ(AnalyticsSender::RemoveSpaces("plain"), "plain");
    AnalyticsSender::SendEvent(Korvane::Network::AnalyticsEventType::ItemSelected, "item", "jet legs");
    AnalyticsSender::SendEvent("custom", "other", "a b");
    // The pack holds just the latest pair: "item" from the call before has been replaced, not
    // added to. The event list further down still has that earlier event with its own parameters.
    EXPECT_EQ(AnalyticsSender::singleValuePack(), (std::map<std::string, std::string>{{"other", "a_b"}}));
    AnalyticsSender::SendEvent("Death");
    // A cast to a reference throws if the analytics service is of another type, so a different
    // backend fails the test here.
    auto& events = dynamic_cast<JsonLinesAnalytics&>(Services::Current().analytics()).Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "ItemSelected");
    EXPECT_EQ(events[0].params, (AnalyticsParams{{"item", "jet_legs"}}));
    EXPECT_EQ(events[2].name, "Death");
}

TEST(AnalyticsSenderTest, BootLoadsTheGameSceneAndSurvivesIt) {
    TestWorld world;
    SceneRegistry::Register("BootTestGame", [] { GameObject::Create("game object"); });
    SceneRegistry::Register("BootTestBoot", [] {
        GameObject& boot = GameObject::Create("analytics");
        // The scene name is set after the component has been added to an active object, so the
        // sender has to read it later than that moment.
        boot.AddComponent<Korvane::Network::AnalyticsSender>()._gameSceneName = "BootTestGame";
    });
    Prefs::SetInt("transId", 42);
    world.world().LoadScene("BootTestBoot");
    world.Frames(3);
    using Korvane::Network::AnalyticsSender;
    // The sender was created in the boot scene, yet it still exists after the game scene has
    // become the active one.
    ASSERT_NE(AnalyticsSender::Instance(), nullptr);
    EXPECT_EQ(AnalyticsSender::transId(), 42);
    EXPECT_EQ(AnalyticsSender::typeNames()[5], "Death");
    EXPECT_EQ(world.world().GetActiveScene()->name(), "BootTestGame");
    EXPECT_NE(GameObject::Find("game object"), nullptr);
}

TEST(ChangePlayerLoopTest, MovesTheParticleUpdateAfterTheLateUpdateOrInstallsTheDefault) {
    TestWorld world;
    // A new object for each run, because the component acts when it is activated and the flag has
    // to be set before that.
    auto run = [&](bool defaultLoop) {
        GameObject& object = world.Create("loop");
        object.SetActive(false);
        object.AddComponent<ChangePlayerLoop>().defaultLoop = defaultLoop;
        object.SetActive(true);
        world.Frames(1);
    };
    run(false);
    const PlayerLoop& moved = world.world().playerLoop();
    EXPECT_FALSE(PlayerLoop::Contains(moved.preLateUpdate, PlayerLoop::kParticleBeginUpdate));
    EXPECT_EQ(moved.postLateUpdate.back(), PlayerLoop::kParticleBeginUpdate);
    // A copy, unlike the reference above, which follows the live loop. Comparing the reference
    // after the second run would compare the loop with itself.
    PlayerLoop before = world.world().playerLoop();
    run(false); // no begin-update step left before the late update: nothing changes
    EXPECT_EQ(world.world().playerLoop(), before);
    run(true);
    EXPECT_EQ(world.world().playerLoop(), PlayerLoop::Default());
}

TEST(PC_ControlsTest, FindsTheAxisControllersOfBothCameras) {
    TestWorld world;
    GameObject& camera = world.Create("follow");
    auto& axes = camera.AddComponent<InputAxisController>();
    GameObject& titanCamera = world.Create("titan follow");
    GameObject& object = world.Create("controls");
    object.SetActive(false);
    auto& controls = object.AddComponent<PC_Controls>();
    // Both cameras are assigned before activation. Only the first has an axis controller, so the
    // second lookup has to give null without upsetting the first.
    controls._virtualCamera = Ref<GameObject>(&camera);
    controls._virtualCameraTitan = Ref<GameObject>(&titanCamera);
    object.SetActive(true);
    world.Frames(1);
    EXPECT_EQ(controls.pov(), &axes);
    EXPECT_EQ(controls.povTitan(), nullptr) << "a camera without a controller gives none";
}
