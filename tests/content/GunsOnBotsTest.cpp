// The instant-hit guns of the game scene against a bot: the ray passes the capsule the bot
// floats on and strikes a bone, whose hit reaches the bot's hit points.
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotHealth.h"
#include "content/Bots.h"
#include "content/Weapons.h"
#include "engine/core/GameObject.h"
#include "engine/pool/Pool.h"
#include "tests/content/GameSession.h"
#include "weapons/AbstractHitscan.h"
#include "world/turret/TurretGun.h"

#include <string>
#include <vector>

using namespace engine;
using namespace Korvane;
using content::testing::GameSession;

// Each gun fires once at a bot of its own, and the hit points lost are compared with the damage
// read from that gun's component, so retuning a weapon does not break the test.
TEST(GunsOnBots, EveryInstantHitGunHurtsABotThroughItsHoverBody) {
    GameSession g;
    g.Boot();
    g.Run(0.5f);

    struct Case {
        std::string gun;
        AbstractHitscan* hitscan;
        int damage;
    };
    std::vector<Case> cases;
    for (const char* name : {content::kPistolTemplate, content::kRifleTemplate}) {
        GameObject& gun = g.world.world().Instantiate(*Template::Find(name));
        cases.push_back(
            {name, gun.GetComponent<AbstractHitscan>(), gun.GetComponent<AbstractHitscan>()->_damage});
    }
    // The turret's gun is already part of the level, so it is looked up where the two hand guns
    // are instantiated from their templates.
    auto* turret = g.world.world().FindFirstObjectOfType<TurretGun>();
    ASSERT_NE(turret, nullptr) << "the level's turret";
    cases.push_back({"turret", turret, turret->_damage});
    GameObject& muzzle = g.world.Create("TestMuzzle");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        ASSERT_NE(c.hitscan, nullptr);
        ASSERT_GT(c.damage, 0);
        auto* bot = Pool::Spawn<Bots::BotBehaviour>(
            *Template::Find(content::kBotGrey), g.position() + Vector3(0, -0.9f, 6), Quaternion::identity);
        ASSERT_NE(bot, nullptr);
        // Lets the bot settle before its hit points and position are read; the chest is worked out
        // from where it stands now, not from the spawn point.
        g.Run(0.3f);
        Bots::BotHealth& health = *bot->BotHealth();
        const int before = health.HP;
        // Three metres off the bot's chest, facing it.
        const Vector3 chest = bot->transform().position() + Vector3(0, 1.2f, 0);
        // Identity rotation looks along +z, so a muzzle 3 m back on z points straight at the
        // chest.
        muzzle.transform().SetPosition(chest - Vector3(0, 0, 3));
        muzzle.transform().SetRotation(Quaternion::identity);
        c.hitscan->AimTransform = Ref<Transform>(&muzzle.transform());
        c.hitscan->HitStart();
        g.world.Frames(1);
        // Exact on purpose: a gun of damage 10 must take 10, so a shot counted on two bones (20)
        // fails as a miss (0) does.
        EXPECT_EQ(before - health.HP, c.damage) << "one bullet";
        // The next bot spawns at the same offset from the player, so this one has to leave the
        // line of fire first.
        Pool::Despawn(bot->gameObject());
    }
}
