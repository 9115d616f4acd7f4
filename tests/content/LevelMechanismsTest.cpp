// The level's mechanisms played in the game scene: the delivery task and its gate, the button in
// the nook, the play zones, the teleport pad and the legal play area.
#include "content/LevelMechanisms.h"
#include "content/Level.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "tests/content/GameSession.h"
#include "tests/support/TempFolder.h"
#include "world/triggers/ConsumeTrigger.h"
#include "world/zones/AvailableZone.h"
#include "world/zones/AvailableZoneDetectorKinds.h"

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using content::LevelLayout;
using content::testing::GameSession;
using M = content::MechanismsLayout;

namespace {

// A missing name is recorded as a test failure here. GameObject::Find does not return switched-off
// objects, so this serves objects expected to be active; FindAny covers the others.
GameObject& Named(std::string_view name) {
    GameObject* object = GameObject::Find(name);
    if (!object) ADD_FAILURE() << "no object named " << name;
    return *object;
}

// Also an inactive one.
GameObject* FindAny(GameSession& g, std::string_view name) {
    std::vector<Transform*> all;
    // The true argument takes in inactive objects, and searching by Transform reaches objects
    // whatever other components they carry.
    g.world.world().FindObjectsOfType(all, true);
    for (Transform* t : all)
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

std::string CountText() {
    return Named("DeliveryCount").GetComponent<Text>()->text();
}

// The component alone does not mark a barrel, so the name is compared too.
int Barrels(GameSession& g) {
    std::vector<AvailableZoneDetectorDestroy*> props;
    g.world.world().FindObjectsOfType(props);
    int barrels = 0;
    for (auto* prop : props)
        barrels += prop->gameObject().name() == "RewardBarrel" ? 1 : 0;
    return barrels;
}

// The distance is taken in three dimensions, so a player at the right x and z but a unit or more
// too high or low does not count.
bool AtSpawnPoint(const GameSession& g) {
    for (const Vector3& point : LevelLayout::kSpawnPoints)
        if ((g.position() - point).Magnitude() < 1) return true;
    return false;
}

// Each crate is dropped into the bay (the grab hand is not in the game yet).
void DeliverCrates(GameSession& g) {
    for (int i = 1; i <= M::kDeliveries; ++i) {
        Rigidbody& crate = *Named("DeliveryCrate" + std::to_string(i)).GetComponent<Rigidbody>();
        crate.SetPosition(M::kBay + Vector3(0, 2, 0));
        // A crate keeps its velocity when its position is set; zeroing it lets the crate drop
        // straight down from 2 above the bay.
        crate.SetVelocity(Vector3::zero);
        g.Run(1.3f);
        // The counter starts over when the task completes: the first two crates read "1/3" and
        // "2/3", the last one "0/3". That is the same text as before any delivery, so completion
        // has to be checked by other means, such as the gate or the saved value.
        EXPECT_EQ(CountText(), i == M::kDeliveries ? "0/3" : std::to_string(i) + "/3");
    }
}

TEST(LevelMechanisms, DeliveredCratesOpenTheGateAndTheNooksButtonSpawnsABarrelOnce) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    EXPECT_EQ(CountText(), "0/3");
    // The reference is taken while the gate is active, because a lookup by name no longer finds it
    // once it has sunk and been switched off.
    Ref<GameObject> gate(&Named("DeliveryGate"));
    // A Ref tests false once its object is destroyed, which is how the crates' removal is checked
    // after the deliveries.
    std::vector<Ref<GameObject>> crates;
    for (int i = 1; i <= M::kDeliveries; ++i)
        crates.emplace_back(&Named("DeliveryCrate" + std::to_string(i)));

    // Before the gate opens, walking south at it stops in front of it.
    g.body().SetPosition(Vector3(M::kGate.x, 1, M::kGate.z + 3));
    g.Run(0.5f);
    g.input().Press("<Keyboard>/s");
    g.Run(2);
    g.input().Release("<Keyboard>/s");
    // South is toward smaller z, so a player held by the gate keeps a z above the nook's north
    // edge even after two seconds of walking.
    EXPECT_GT(g.position().z, M::kNookNorthZ) << "the gate holds";

    DeliverCrates(g);
    for (const Ref<GameObject>& crate : crates)
        EXPECT_FALSE(crate) << "a delivered crate dissolves away";
    // This saved value is what lets a later run start with the gate already open.
    EXPECT_EQ(Prefs::GetInt(M::kDeliverySaveId), 1);
    g.Run(1.5f);
    EXPECT_FALSE(gate->activeSelf()) << "the gate sank";

    // The player still stands where the closed gate stopped the first walk, since the crates were
    // moved without it. The same key now has to carry it 2 units past the nook's north edge.
    g.input().Press("<Keyboard>/s");
    EXPECT_TRUE(g.RunUntil([&] { return g.position().z < M::kNookNorthZ - 2; }, 4)) << "through the gate";
    g.input().Release("<Keyboard>/s");

    // In the nook, a click on the button spawns one barrel; the spawner is gone 2 s later.
    g.body().SetPosition(Vector3(M::kButton.x, 1, M::kButton.z - 2.2f));
    // The camera gets a second to follow the move, since the screen point below is worked out once
    // and reused by every tap. Moving the player after this would make the taps miss.
    g.Run(1);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 onScreen = camera->WorldToScreenPoint(M::kButton + Vector3(0, 0.1f, 0));
    ASSERT_GT(onScreen.z, 0) << "the button is in front of the camera";
    // A tap (a mouse pointer would turn the view on its way there).
    auto tap = [&] {
        g.input().TouchBegin(0, Vector2(onScreen.x, onScreen.y));
        g.Run(0.05f);
        g.input().TouchEnd(0);
        g.Run(0.3f);
    };
    // Two taps take 2 x (0.05 + 0.3) = 0.7 s, so the second one lands while the spawner still
    // exists and shows that it does not spawn twice.
    tap();
    tap();
    EXPECT_EQ(Barrels(g), 1);
    // By now 2.7 s have passed since the first tap, beyond the spawner's 2 s; the tap that follows
    // checks that the button does nothing without it.
    g.Run(2);
    EXPECT_EQ(GameObject::Find("RewardSpawner"), nullptr);
    tap();
    EXPECT_EQ(Barrels(g), 1);
}

TEST(LevelMechanisms, ACompletedDeliveryStaysDoneInTheNextRun) {
    // Declared outside the loop so that the database outlives both sessions. Each pass builds a
    // new GameSession, leaving the file as the sole link between the runs.
    engine::testing::TempFolder folder("mechanisms");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        GameSession g;
        // The store has to be in place before Boot, so that the level finds the first run's result
        // while it is being set up.
        g.world.world().System<SettingsService>().SetStore(SqliteSettingsStore::Open(folder / "prefs.db"));
        g.Boot();
        g.Run(1.5f);
        // FindAny is needed because the gate is inactive from the start in the second run.
        Ref<GameObject> gate(FindAny(g, "DeliveryGate"));
        ASSERT_TRUE(gate);
        if (run == 0) {
            EXPECT_TRUE(gate->activeSelf());
            DeliverCrates(g);
        } else {
            EXPECT_FALSE(gate->activeSelf()) << "open from the start";
            EXPECT_EQ(CountText(), "0/3");
            EXPECT_EQ(Barrels(g), 0) << "no reward of its own";
            EXPECT_FALSE(g.world.world().FindFirstObjectOfType<ConsumeTrigger>()->enabled()) << "done";
        }
    }
}

TEST(LevelMechanisms, CrossingTheBandsMovesThePlayerBetweenTheZones) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    auto layer = [](const char* name) { return Named(name).layer(); };
    EXPECT_TRUE(Named("SouthLanterns").activeSelf());
    EXPECT_EQ(layer("PlayAreaSouthHeights"), AvailableZone::kEnabledLayer);
    EXPECT_EQ(layer("PlayAreaNorthHeights"), AvailableZone::kDisabledLayer);

    g.body().SetPosition(Vector3(-12, 1, M::kToSouthZ - 3));
    g.Run(0.5f);
    // Cleared after the player has settled in the south, so the zone messages checked below can
    // come only from the two crossings.
    g.world.log().Clear();
    g.input().Press("<Keyboard>/w");
    EXPECT_TRUE(g.RunUntil([&] { return g.position().z > M::kToNorthZ + 1; }, 4));
    g.input().Release("<Keyboard>/w");
    g.Run(0.5f);
    EXPECT_TRUE(g.world.log().Contains(LogLevel::Info, "Enter zone NorthZone"));
    EXPECT_TRUE(Named("NorthLanterns").activeSelf());
    // Find skips inactive objects, so a null result here means switched off, not necessarily
    // destroyed.
    EXPECT_FALSE(GameObject::Find("SouthLanterns")) << "switched off";
    // The lanterns are switched by activation but the heights by layer: both height objects stay
    // active, which is why Named can still find the disabled one.
    EXPECT_EQ(layer("PlayAreaNorthHeights"), AvailableZone::kEnabledLayer);
    EXPECT_EQ(layer("PlayAreaSouthHeights"), AvailableZone::kDisabledLayer);

    g.input().Press("<Keyboard>/s");
    EXPECT_TRUE(g.RunUntil([&] { return g.position().z < M::kToSouthZ - 1; }, 4));
    g.input().Release("<Keyboard>/s");
    g.Run(0.5f);
    EXPECT_TRUE(g.world.log().Contains(LogLevel::Info, "Enter zone SouthZone"));
    EXPECT_TRUE(Named("SouthLanterns").activeSelf());
    EXPECT_EQ(layer("PlayAreaSouthHeights"), AvailableZone::kEnabledLayer);
    EXPECT_EQ(layer("PlayAreaNorthHeights"), AvailableZone::kDisabledLayer);
    EXPECT_FALSE(g.health->IsDead);
}

TEST(LevelMechanisms, LeavingTheLegalAreaPutsThePlayerBackAndRemovesStrayProps) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    auto* detector = g.character->GetComponent<AvailableZoneDetector>();
    ASSERT_NE(detector, nullptr);
    EXPECT_GT(detector->ControlZonesCount(), 0);
    int exits = 0;
    // Counting the event, rather than checking the position alone, shows that being put back does
    // not set off a second exit.
    detector->OnExitPlayzone.Add([&] { ++exits; });

    Ref<GameObject> crate(&Named("DeliveryCrate1"));
    // The crate and the player are sent out together, in different directions, so one session
    // covers both outcomes.
    crate->GetComponent<Rigidbody>()->SetPosition(Vector3(0, 2, 70));
    g.body().SetPosition(Vector3(40, 2, 10)); // beyond the east wall
    g.body().SetVelocity(Vector3::zero);
    g.Run(1.5f);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(AtSpawnPoint(g)) << g.position().x << ", " << g.position().y << ", " << g.position().z;
    EXPECT_FALSE(g.health->IsDead);
    // The detector has to be registered in a zone again after the put-back, or the next exit could
    // not be noticed.
    EXPECT_GT(detector->ControlZonesCount(), 0);
    // The crate has had 1.5 + 2 = 3.5 s outside by the check below; its removal may take longer
    // than the player's return.
    g.Run(2);
    EXPECT_FALSE(crate) << "a prop that left the play area is removed";
}

TEST(LevelMechanisms, TheTeleportPadSendsThePlayerToASpawnPoint) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    g.body().SetPosition(M::kTeleportPad + Vector3(0, 1, 0));
    // Polled rather than checked after a fixed time, because the player must first drop onto the
    // pad from 1 above it.
    EXPECT_TRUE(g.RunUntil([&] { return AtSpawnPoint(g); }, 3));
    EXPECT_FALSE(g.health->IsDead);
}

} // namespace

namespace {

// Without the grab hand, the player moves a crate by walking into it.
TEST(LevelMechanisms, ThePlayerPushesACrateByWalkingIntoIt) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    Rigidbody& crate = *Named("DeliveryCrate1").GetComponent<Rigidbody>();
    // A copy, so it keeps the resting place while the crate moves.
    const Vector3 start = crate.position();
    // Turned to face south first, then lined up behind the crate.
    g.input().Press("<Keyboard>/s");
    g.Run(0.5f);
    // The key stays down through this move, so the player walks on south at once. Sharing the
    // crate's x makes the push run straight along z, from 2.5 north of it.
    g.body().SetPosition(Vector3(start.x, 1, start.z + 2.5f));
    g.Run(1.5f);
    g.input().Release("<Keyboard>/s");
    EXPECT_LT(crate.position().z, start.z - 0.5f) << crate.position().z;
}

} // namespace
