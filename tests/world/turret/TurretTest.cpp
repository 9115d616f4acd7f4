// The level's turret played in the game scene: mounting, the view, firing in turn, the stored
// shared ammunition and its refills, and the ways back to the character.
#include "content/Turret.h"
#include "engine/camera/InputAxisController.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "interface/ads/AdsInit.h"
#include "tests/content/GameSession.h"
#include "tests/support/TempFolder.h"
#include "world/triggers/ConsumeTrigger.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretAddAmmoTrigger.h"
#include "world/turret/TurretAmmo.h"
#include "world/turret/TurretGun.h"
#include "world/turret/TurretMode.h"
#include "world/turret/TurretShooting.h"
#include "world/turret/TurretTrigger.h"
#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using content::TurretLayout;
using content::testing::GameSession;

namespace {

// Control paths handed to the input's Press and Release. A pressed key stays down until it is
// released, so firing tests hold Hit through a Run.
constexpr const char* kHit = "<Keyboard>/leftCtrl";
constexpr const char* kExit = "<Keyboard>/j";

// The game booted with `stored` bullets in the settings, and handles on the turret.
struct TurretSession : GameSession {
    ::Turret* turret = nullptr;
    TurretMode* mode = nullptr;
    TurretShooting* shooting = nullptr;
    UI::TurretAmmo* ammo = nullptr;
    UI::TurretUI* ui = nullptr;
    // Filled by the listeners that Wire adds. Tests clear it after mounting, so that what they
    // count starts with their own key press.
    std::vector<std::string> shots; // "L" or "R", in firing order

    // The count goes into the settings before Boot because the ammunition component reads it when
    // it starts; set later, the turret would keep the count it had read.
    void Start(int stored) {
        world.settings().SetInt(UI::TurretAmmo::kKey, stored);
        Boot();
        Wire();
    }
    // Kept apart from Start so that the restart test can install its own settings store before
    // booting. It returns void because the ASSERT macros leave the function they stand in by a
    // plain return.
    void Wire() {
        turret = world.world().FindFirstObjectOfType<::Turret>();
        ASSERT_NE(turret, nullptr);
        mode = turret->GetComponent<TurretMode>();
        shooting = turret->GetComponent<TurretShooting>();
        ammo = turret->GetComponent<UI::TurretAmmo>();
        ui = shooting->_ui.get();
        // Both listeners capture this session, so it must stay where it is after Wire; a copy or a
        // move would leave them writing to the old object.
        shooting->_leftGun->OnShoot.Add([this](Vector3, Quaternion) { shots.push_back("L"); });
        shooting->_rightGun->OnShoot.Add([this](Vector3, Quaternion) { shots.push_back("R"); });
        Run(1);
    }
    void Mount() {
        // The character is put straight into the seat volume and stopped, so leftover movement
        // can't carry it out before the seat reacts.
        body().SetPosition(TurretLayout::kSeatVolume);
        body().SetVelocity(Vector3::zero);
        ASSERT_TRUE(RunUntil([this] { return turret->isActivated; }, 1)) << "the seat takes the character";
        Run(1.2f); // the seat teleport ends
    }
    VirtualCamera& camera() const { return *shooting->_turretCamera; }
    // Reads the gain of each view axis as it is now. The sign may differ between axes, so the
    // tests compare absolute values.
    std::vector<float> gains() const {
        std::vector<float> out;
        for (auto& c : shooting->_turretCameraInput->controllers())
            out.push_back(c.gain);
        return out;
    }
    bool ButtonShown() const { return ui->_addAmmoButton->activeSelf(); }
    std::string CountText() const { return ui->_ammoTMP->text(); }
};

TEST(Turret, MountingSeatsAndFreezesTheCharacterAndHandsTheViewToTheTurret) {
    TurretSession g;
    g.Start(500);
    EXPECT_EQ(g.ammo->Bullets, 500) << "read from the store when it starts";
    EXPECT_EQ(g.camera().priority(), 0);
    g.Mount();
    EXPECT_FALSE(g.character->enabled());
    // Mount has already run past the seat teleport, so this shows the state that lasts while
    // seated and not a passing one.
    EXPECT_TRUE(g.body().isKinematic()) << "seated bodies stay kinematic after the teleport";
    EXPECT_LT((g.position() - g.mode->_sitPlace->position()).Magnitude(), 0.3f);
    EXPECT_EQ(g.camera().priority(), TurretMode::kMountedPriority);
    EXPECT_TRUE(g.mode->_turretUI[0]->activeSelf());
    EXPECT_FLOAT_EQ(g.camera().lens.fieldOfView, 23);
    for (float gain : g.gains())
        EXPECT_FLOAT_EQ(std::fabs(gain), 150);
    // The count is padded to four characters: 500 gets one leading space and 0 gets three.
    EXPECT_EQ(g.CountText(), " 500");
    EXPECT_FALSE(g.ButtonShown());

    // ExitMode: back at the return place, dynamic, with the controls; the seat is locked
    // for a second, so standing in it again at once does not remount.
    g.input().Press(kExit);
    g.Run(0.1f);
    g.input().Release(kExit);
    EXPECT_FALSE(g.turret->isActivated);
    EXPECT_TRUE(g.character->enabled());
    EXPECT_EQ(g.camera().priority(), 0);
    EXPECT_FALSE(g.mode->_turretUI[0]->activeSelf());
    // Runs past both the way back and the one-second seat lock, so the checks below see the
    // settled body and the seat can take it again.
    g.Run(1.2f);
    EXPECT_FALSE(g.body().isKinematic());
    EXPECT_LT((g.position() - TurretLayout::kReturnPlace).Magnitude(), 1.0f);
    g.body().SetPosition(TurretLayout::kSeatVolume);
    g.Run(0.2f);
    EXPECT_TRUE(g.turret->isActivated) << "after the lock the seat takes the character again";
}

TEST(Turret, HoldingHitFiresLeftThenRightEveryFiftyMillisecondsAndZoomsIn) {
    TurretSession g;
    g.Start(100);
    g.Mount();
    // From here on the list holds just what the held key fires, and its first entry must be the
    // left gun.
    g.shots.clear();
    g.input().Press(kHit);
    g.Run(1);
    // Each firing call spends one bullet, so the drop from 100 is the number of calls.
    const int calls = 100 - g.ammo->Bullets;
    // 60 frames of 1/60 s: the accumulator reaches 0.05 every third (or fourth) frame.
    EXPECT_GE(calls, 15);
    // The bounds are the two frame spacings over 60 frames: a call every fourth frame gives 60 / 4
    // = 15, every third gives 60 / 3 = 20.
    EXPECT_LE(calls, 20);
    ASSERT_GE(g.shots.size(), 2u);
    for (size_t i = 0; i < g.shots.size(); ++i)
        EXPECT_EQ(g.shots[i], i % 2 == 0 ? "L" : "R") << i;
    // Firing narrows the view from the mounted 23. The check is an upper bound, so it does not
    // depend on the exact value reached after one second.
    EXPECT_LT(g.camera().lens.fieldOfView, 20.5f);
    for (float gain : g.gains())
        EXPECT_FLOAT_EQ(std::fabs(gain), 90);
    g.input().Release(kHit);
    g.Run(0.5f);
    for (float gain : g.gains())
        EXPECT_FLOAT_EQ(std::fabs(gain), 150);
    EXPECT_EQ(g.ammo->Bullets, 100 - calls) << "nothing spent while Hit is up";
    // The live count has already dropped while the stored one is still 100; the Exit press below
    // is what writes it.
    EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), 100) << "stored only on dismount";
    g.input().Press(kExit);
    g.Run(0.1f);
    EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), 100 - calls);
}

TEST(Turret, ADelayedGunStillSpendsTheBulletOfItsCall) {
    TurretSession g;
    g.Start(50);
    // Ten seconds outlasts the one second of firing, so the left gun can shoot once and no more.
    g.shooting->_leftGun->_shootDelay = 10;
    g.Mount();
    g.shots.clear();
    g.input().Press(kHit);
    g.Run(1);
    const int calls = 50 - g.ammo->Bullets;
    const auto lefts = std::count(g.shots.begin(), g.shots.end(), "L");
    EXPECT_EQ(lefts, 1) << "the left gun's own delay drops its later calls";
    // The turns still alternate, left first, so the right gun gets calls / 2 rounded down. With 20
    // calls that makes 1 + 10 = 11 shots, with 15 it makes 1 + 7 = 8.
    EXPECT_EQ(static_cast<int>(g.shots.size()), 1 + calls / 2);
}

TEST(Turret, TheCountStopsAtZeroShowsTheAddButtonAndUnlimitedIsNeitherSpentNorShown) {
    struct Case {
        int stored;
        int after; // bullets after a second of firing
        std::string text;
        bool button;
    };
    // 3 runs out while firing and 0 starts empty. 9999 is the unlimited value itself, and 12000
    // shows that anything tried above it is treated alike.
    for (const Case& c : {Case{3, 0, "   0", true}, Case{0, 0, "   0", true}, Case{9999, 9999, "", false},
                          Case{12000, 12000, "", false}}) {
        SCOPED_TRACE(c.stored);
        // A new session per case, so the key still held at the end of one case does not fire in
        // the next.
        TurretSession g;
        g.Start(c.stored);
        g.Mount();
        g.shots.clear();
        g.input().Press(kHit);
        g.Run(1);
        EXPECT_EQ(g.ammo->Bullets, c.after);
        EXPECT_EQ(g.CountText(), c.text);
        EXPECT_EQ(g.ButtonShown(), c.button);
        if (c.stored < 9999) {
            // A second allows at least 15 calls, so three bullets are gone well before it ends and
            // the later calls must fire nothing.
            EXPECT_EQ(static_cast<int>(g.shots.size()), c.stored) << "nothing fires at 0";
            EXPECT_GT(g.ui->_noBullets->alpha, 0) << "the empty warning shows while Hit is held";
        }
    }
}

TEST(Turret, TheRefillAddsOneHundredFiftyPerSignalUntilItGoesAndTheAdMakesItUnlimited) {
    TurretSession g;
    PlatformConfig config;
    config.adUnits = {"0123456789abcdef", "fedcba9876543210"};
    config.adsEnabled = true;
    // Set before Start, so the game boots with ads already enabled.
    Services::Current().SetConfig(config);
    g.Start(0);
    auto* refill = g.world.world().FindFirstObjectOfType<TurretAddAmmoTrigger>();
    ASSERT_NE(refill, nullptr);
    auto* counter = dynamic_cast<ConsumeTrigger*>(refill->IAction.get());
    ASSERT_NE(counter, nullptr) << "the level's delivery counter pays the refill";
    g.Mount();
    EXPECT_TRUE(g.ButtonShown());
    // Two signals before a frame runs must both count: 0 + 150 + 150 = 300.
    counter->Complete();
    counter->Complete();
    g.Run(0.1f);
    EXPECT_EQ(g.ammo->Bullets, 300);
    EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), 300) << "every addition is stored";
    EXPECT_EQ(g.CountText(), " 300");
    EXPECT_FALSE(g.ButtonShown());
    Object::Destroy(refill);
    // Gives the destruction time to take effect before the counter signals again.
    g.Run(0.1f);
    counter->Complete();
    EXPECT_EQ(g.ammo->Bullets, 300) << "a destroyed refill no longer listens";

    g.ammo->Bullets = 0;
    // A rewarded ad has to be ready before it can be asked for, so the test waits for that instead
    // of assuming it.
    ASSERT_TRUE(g.RunUntil([] { return Network::AdsInit::IsRewardedReady.get(); }, 15));
    g.ammo->AddAmmoADSPressed();
    auto* ads = dynamic_cast<SimulatedAdService*>(&Services::Current().ads());
    ASSERT_NE(ads, nullptr);
    // The wait covers the whole ad, and the short run after it lets the reward arrive.
    ASSERT_TRUE(g.RunUntil([&] { return !ads->IsShowing(); }, 15));
    g.Run(0.5f);
    EXPECT_EQ(g.ammo->Bullets, 9999);
    EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), 9999);
    EXPECT_EQ(g.CountText(), "");
}

TEST(Turret, DeathOnTheSeatDismountsAndSavesAndTheCountSurvivesARestart) {
    // Declared outside the loop so that the database file outlives the first session. That file is
    // what carries the count into the second run.
    engine::testing::TempFolder folder("turret");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TurretSession g;
        // The store is swapped before Boot, since the ammunition reads its count from it at start.
        g.world.world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "prefs.db"));
        if (run == 0) g.world.settings().SetInt(UI::TurretAmmo::kKey, 40);
        g.Boot();
        g.Wire();
        if (run == 1) {
            EXPECT_EQ(g.ammo->Bullets, 40 - 5) << "what the first run spent is stored";
            return;
        }
        g.Mount();
        g.input().Press(kHit);
        // Five bullets at 0.05 s each take about a quarter of a second, well within the limit of
        // two.
        ASSERT_TRUE(g.RunUntil([&] { return g.ammo->Bullets <= 35; }, 2));
        g.input().Release(kHit);
        // About three frames with the key up: a shot still fired after the release would show here
        // as 34.
        g.Run(0.05f);
        EXPECT_EQ(g.ammo->Bullets, 35);
        // Exit is never pressed in this test, so both the dismount and the save must come from the
        // death.
        g.health->Kill();
        g.Run(0.1f);
        EXPECT_FALSE(g.turret->isActivated) << "death dismounts";
        EXPECT_TRUE(g.character->enabled());
        EXPECT_EQ(Prefs::GetInt(UI::TurretAmmo::kKey), 35);
    }
}

TEST(Turret, HitOffTheTurretDoesNothingOnIt) {
    TurretSession g;
    g.Start(20);
    g.input().Press(kHit);
    // Long enough for 7 to 10 calls had the turret been mounted, so an unchanged 20 means that the
    // key was ignored.
    g.Run(0.5f);
    EXPECT_EQ(g.ammo->Bullets, 20);
    EXPECT_FALSE(g.shooting->_isShooting);
    EXPECT_TRUE(g.shots.empty());
}

} // namespace
