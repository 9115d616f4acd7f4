// The level's props as records: each record of data/items/LevelProps.json builds its kind, the
// level places its props by record, and the props that come and go are the pool's.
#include "content/Props.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "health/Health.h"
#include "tests/content/GameSession.h"
#include "weapons/projectiles/Explosible.h"
#include "world/triggers/SignalAdapters.h"
#include "world/triggers/TriggerObjectById.h"

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using content::PropIds;
using content::testing::GameSession;

namespace {

std::vector<GameObject*> AllNamed(GameSession& g, std::string_view name) {
    std::vector<Transform*> all;
    g.world.world().FindObjectsOfType(all);
    std::vector<GameObject*> found;
    for (Transform* t : all)
        if (t->gameObject().name() == name) found.push_back(&t->gameObject());
    return found;
}

TEST(LevelProps, EveryRecordBuildsItsKindAndTheLevelPlacesItsPropsByRecord) {
    GameSession g;
    g.Boot();
    struct Kind {
        const char* id;
        const char* name; // the object's name: its template's
        bool loose;       // a body that falls and can be pushed
        bool health;
        bool explodes;
        const char* triggerId; // what an id volume counts it as ("" for none)
    };
    const Kind kinds[] = {
        {PropIds::kCrate, "Crate", true, false, false, ""},
        {PropIds::kExplosiveBarrel, "ExplosiveBarrel", true, true, true, ""},
        {PropIds::kSeesawPlank, "Plank", true, false, false, ""},
        {PropIds::kDeliveryCrate, "DeliveryCrate", true, false, false, "crate"},
        {PropIds::kAmmoCrate, "AmmoCrate", true, false, false, "ammo"},
        {PropIds::kRewardBarrel, "RewardBarrel", true, false, false, ""},
        {PropIds::kSpawnCrate, "SpawnCrate", true, false, false, ""},
        {PropIds::kBreakableCrate, "BreakableCrate", false, true, false, ""},
        {PropIds::kBreakableBarrel, "BreakableBarrel", false, true, false, ""},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.id);
        const Template* prop = content::PropTemplate(kind.id);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->name(), kind.name);
        GameObject& built = g.world.world().Prototype(*prop);
        Rigidbody* body = built.GetComponent<Rigidbody>();
        EXPECT_EQ(body != nullptr && !body->isKinematic(), kind.loose);
        EXPECT_EQ(built.GetComponent<Health>() != nullptr, kind.health);
        EXPECT_EQ(built.GetComponent<Explosible>() != nullptr, kind.explodes);
        auto* id = built.GetComponent<TriggerId>();
        EXPECT_EQ(id ? id->Id : std::string(), kind.triggerId);
    }

    // In the level: the yard's five crates, its barrels and the range's chain, the see-saw
    // on its hinge, the three delivery crates and one ammunition crate.
    EXPECT_EQ(AllNamed(g, "Crate").size(), 5u);
    EXPECT_EQ(AllNamed(g, "ExplosiveBarrel").size(), 8u);
    const auto planks = AllNamed(g, "Plank");
    ASSERT_EQ(planks.size(), 1u);
    EXPECT_NE(planks[0]->GetComponent<ConfigurableJoint>(), nullptr);
    for (const char* name : {"DeliveryCrate1", "DeliveryCrate2", "DeliveryCrate3"})
        EXPECT_EQ(AllNamed(g, name).size(), 1u) << name;
    EXPECT_EQ(AllNamed(g, "AmmoCrate").size(), 1u);
    EXPECT_FALSE(g.world.log().Contains(LogLevel::Error, "Level props"));
}

TEST(LevelProps, AMissingRecordIsLoggedAndTheLevelGoesOnWithoutIt) {
    GameSession g;
    g.Boot();
    GameObject& parent = g.world.Create("Parent");
    EXPECT_EQ(content::PlaceProp("noSuchProp", parent.transform(), Vector3::zero), nullptr);
    EXPECT_EQ(content::SpawnProp("noSuchProp", Vector3::zero), nullptr);
    EXPECT_TRUE(g.world.log().Contains(LogLevel::Error, "no record 'noSuchProp'"));
    g.world.Frames(3); // and the game runs on
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST(LevelProps, PropsThatComeAndGoAreThePools) {
    GameSession g;
    g.Boot();
    // The ammunition bay's crate and the nook's barrel are spawned while the game runs.
    const auto ammo = AllNamed(g, "AmmoCrate");
    ASSERT_EQ(ammo.size(), 1u);
    EXPECT_TRUE(Pool::IsSpawned(*ammo[0]));
    GameObject* spawnerObject = GameObject::Find("RewardSpawner");
    ASSERT_NE(spawnerObject, nullptr);
    spawnerObject->GetComponent<Spawner>()->Activate();
    const auto barrels = AllNamed(g, "RewardBarrel");
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_TRUE(Pool::IsSpawned(*barrels[0]));

    // A crate sent back is the one the next spawn hands out; the level's own props are not
    // the pool's.
    GameObject* crate = content::SpawnProp(PropIds::kSpawnCrate, Vector3(0, 3, 4));
    ASSERT_NE(crate, nullptr);
    Pool::Despawn(*crate);
    EXPECT_EQ(content::SpawnProp(PropIds::kSpawnCrate, Vector3(1, 3, 4)), crate);
    EXPECT_FALSE(Pool::IsPooled(*AllNamed(g, "Crate").front()));
}

} // namespace
