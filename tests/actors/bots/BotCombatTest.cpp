/*
 * Fires the bots' weapons at a victim and judges each shot by what it leaves behind: the victim's
 * HP, tracers still active, the muzzle counter, recorded sounds and particles. The fixture builds
 * one shooter with BotWeapons and BotAggression; a test picks the gun with Arm, sets
 * aggression->Target and then calls Shoot directly or charges through PrepareToShoot. The order
 * matters, since without a target Shoot does nothing. The draw test builds bare bots of its own,
 * and the last test sends a pooled bot through its state machine against the same victim.
 */
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "actors/bots/combat/ShootTracer.h"
#include "content/ArmedBots.h"
#include "content/Launchers.h"
#include "engine/render/ParticleSystem.h"
#include "tests/actors/bots/BotFixture.h"
#include "tests/support/AudioRecorder.h"
#include "weapons/AbstractHitscan.h"
#include "weapons/projectiles/Explosible.h"
#include "weapons/projectiles/TweenProjectile.h"

#include <array>

namespace Korvane::Bots::testing {

using Type = BotWeapons::WeaponType;

// Inactive tracers are dropped because a spent trail stays in the pool as a switched-off object,
// so the result counts only the trails now in flight.
std::vector<ShootTracer*> LiveTracers() {
    std::vector<ShootTracer*> tracers;
    World::Current().FindObjectsOfType(tracers);
    std::erase_if(tracers, [](ShootTracer* t) { return !t->gameObject().activeInHierarchy(); });
    return tracers;
}

// A shooter armed as the game's armed bots are, standing at the origin and facing +z, and
// a victim 6 m ahead of it.
class BotCombatTest : public BotTest {
protected:
    GameObject* shooter = nullptr;
    BotWeapons* weapons = nullptr;
    BotAggression* aggression = nullptr;
    GameObject* victim = nullptr;
    Health* victimHealth = nullptr;
    // Number of OnShoot events heard. Arm adds a new listener on every call and removes none, so
    // an exact count needs a test that arms its gun just once.
    int muzzle = 0;

    void SetUp() override {
        BotTest::SetUp();
        content::RegisterLaunchers();
        shooter = &world.Create("Shooter");
        // Inactive while its parts are added, so that HP and weapons are in place before the bot
        // is switched on.
        shooter->SetActive(false);
        shooter->AddComponent<BotHealth>().HP = 100;
        content::ArmBot(*shooter);
        shooter->SetActive(true);
        weapons = shooter->GetComponent<BotWeapons>();
        aggression = shooter->GetComponent<BotAggression>();
        victim = &world.Create("Victim");
        victim->SetLayer(content::kPlayerLayer);
        // The box reaches from 0.15 to 2.15 in height and from 5.5 to 6.5 in z, so it floats clear
        // of the floor and its near face is 5.5 m away.
        victim->transform().SetPosition(Vector3(0.25f, 1.15f, 6));
        victim->AddComponent<BoxCollider>().SetSize(Vector3(1, 2, 1));
        victimHealth = &victim->AddComponent<Health>();
        // Far more than the heaviest single shot tested, 120, so the victim survives and the
        // damage can be read as 1000 minus HP.
        victimHealth->TotalHP = victimHealth->HP = 1000;
        victimHealth->Center = Ref<Transform>(&victim->transform());
        world.FixedSteps(1);
    }

    // Puts `type` in the bot's hands, as the draw on waking does.
    void Arm(Type type) {
        // The enum value doubles as the index into _weapons below, so the order of that list has
        // to follow WeaponType.
        weapons->Type = type;
        // The draw on waking has already switched some gun on; all go off first so that just one
        // ends up active.
        for (const Ref<GameObject>& each : weapons->_weapons)
            each->SetActive(false);
        GameObject* gun = weapons->_weapons[static_cast<size_t>(type)].get();
        gun->SetActive(true);
        weapons->_currentWeapon = Ref<GameObject>(gun);
        // Stays empty for a gun with no AbstractHitscan beneath it. The check below then skips the
        // listener, and muzzle does not move for that gun.
        weapons->_hitscanWeapon = Ref<AbstractHitscan>(gun->GetComponentInChildren<AbstractHitscan>(true));
        if (AbstractHitscan* hitscan = weapons->_hitscanWeapon.get())
            hitscan->OnShoot.Add([this](Vector3, Quaternion) { ++muzzle; });
    }
};

// Awake is called by hand, and each call is a fresh draw. Index 2 is kept only if it is drawn
// twice running, 1/6 times 1/6; any other kind comes up directly or after that redraw, 1/6 plus
// 1/36. With fewer guns the index must still stay below their count.
TEST_F(BotCombatTest, WeaponDrawnOnWakeWithTheGrenadeLauncherRedrawn) {
    for (size_t count : {6u, 3u, 2u}) {
        SCOPED_TRACE(count);
        GameObject& bot = world.Create("Bot");
        bot.SetActive(false);
        std::vector<GameObject*> guns;
        for (size_t i = 0; i < count; ++i)
            guns.push_back(&world.Create("Gun", &bot.transform()));
        auto& choice = bot.AddComponent<BotWeapons>();
        for (GameObject* gun : guns)
            choice._weapons.emplace_back(gun);
        std::array<int, 6> drawn{};
        for (int i = 0; i < 720; ++i) {
            choice.Awake();
            const auto index = static_cast<size_t>(choice.Type);
            ASSERT_LT(index, count);
            ++drawn[index];
            // activeSelf rather than activeInHierarchy: the bot itself is inactive here, so no gun
            // under it would ever count as active in the hierarchy.
            for (size_t g = 0; g < count; ++g)
                ASSERT_EQ(guns[g]->activeSelf(), g == index);
            ASSERT_EQ(choice._currentWeapon.get(), guns[index]);
        }
        // Of 720 draws about 20 should be index 2 and about 140 each other kind. The bounds are
        // wide because the draws are random.
        if (count == 6) {
            // 1/36 against 7/36 for every other kind.
            EXPECT_GT(drawn[2], 5);
            EXPECT_LT(drawn[2], 45);
            for (size_t kind : {0u, 1u, 3u, 4u, 5u})
                EXPECT_GT(drawn[kind], 100) << kind;
        }
    }
}

// Calls PrepareToShoot once a frame until OnShootPreparing reports the charge complete, then
// checks that the shot itself comes half a second after that.
TEST_F(BotCombatTest, ChargeTakesTheWeaponsTimeAndFiresHalfASecondLater) {
    struct Case {
        Type type;
        float charge;
    };
    for (Case c :
         {Case{Type::AK, 1.0f / 60}, Case{Type::Deagle, 1}, Case{Type::GrenadeLauncher, 1 / 0.35f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Arm(c.type);
        aggression->Target = Ref<Transform>(&victim->transform());
        float charged = -1;
        auto connection = aggression->OnShootPreparing.Add([&] { charged = Time::time(); });
        const float start = Time::time();
        // Five seconds is past the longest charge, 1 / 0.35 or about 2.86 s. If the event never
        // comes, charged stays at -1 and the time check below fails instead of the loop hanging.
        while (charged < 0 && Time::time() - start < 5) {
            world.Frames(1);
            aggression->PrepareToShoot();
            if (charged < 0) {
                // While charging, the bot is in shooting position exactly when some preparation
                // time has built up.
                EXPECT_EQ(aggression->InShootingPosition(), aggression->_prepareGunTime > 0);
            }
        }
        // The listener holds a reference to this round's charged, while aggression lives on into
        // the next round, so it has to go before the variable does.
        aggression->OnShootPreparing.Remove(connection);
        EXPECT_NEAR(charged - start, c.charge, 1.5f / 60);
        EXPECT_TRUE(aggression->InShootingPosition());
        const int before = victimHealth->HP;
        // 0.45 s and then another 0.1 s bracket the half second: the shot must not have landed at
        // the first reading and must be over at the second.
        world.Seconds(0.45f);
        aggression->PrepareToShoot(); // a charged shot waits: no second charge
        EXPECT_EQ(victimHealth->HP, before);
        world.Seconds(0.1f);
        EXPECT_FALSE(aggression->InShootingPosition());
        // For the grenade launcher only the timing is checked, not a hit.
        if (c.type != Type::GrenadeLauncher) {
            EXPECT_LT(victimHealth->HP, before) << "the shot hit";
        }
        victimHealth->HP = 1000;
    }
}

// HP is read straight after Shoot with no time passed, so only instant damage counts; the rocket
// launcher therefore shows 0. Halves go to the even neighbour: 45 at scale 0.5 is 22.5 and gives
// 22. The shotgun's 120 over six tracers halves to 60 with nothing to round.
TEST_F(BotCombatTest, DamageByWeaponScaledAndRoundedHalfToEven) {
    struct Case {
        Type type;
        float scale;
        int damage;
        size_t tracers;
    };
    for (Case c : {Case{Type::Deagle, 1, 45, 1}, Case{Type::AK, 1, 45, 1}, Case{Type::EsIdlearm, 1, 100, 0},
                   Case{Type::Shotgun, 1, 120, 6}, Case{Type::AK, 0.5f, 22, 1},
                   Case{Type::Shotgun, 0.5f, 60, 6}, Case{Type::RocketLauncher, 1, 0, 0}}) {
        // Packs both values into one label: kind 1 at scale 0.5 reads 10.5.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.scale);
        Arm(c.type);
        // Despite its name this is a factor on the weapon's damage, with 1 leaving it unchanged.
        aggression->AdditiveDamage = c.scale;
        aggression->Target = Ref<Transform>(&victim->transform());
        victimHealth->HP = 1000;
        aggression->Shoot();
        EXPECT_EQ(1000 - victimHealth->HP, c.damage);
        EXPECT_EQ(LiveTracers().size(), c.tracers);
        // Also clears the air for the next case, whose tracer count would otherwise include these
        // trails.
        world.Seconds(0.5f);
        EXPECT_TRUE(LiveTracers().empty()) << "trails go back to the pool once past the target";
    }
    EXPECT_EQ(BotAggression::ScaledDamage(0.5f, 45), 22);
    EXPECT_EQ(BotAggression::ScaledDamage(1.5f, 45), 68); // 67.5 to the even 68
}

TEST_F(BotCombatTest, WithoutLineOfSightOrBehindAPlayAreaVolumeOnlyTheMuzzlePlays) {
    Arm(Type::Deagle);
    aggression->Shoot();
    EXPECT_EQ(muzzle, 0) << "no target: no shot at all";

    GameObject& empty = world.Create("NowhereTarget");
    empty.transform().SetPosition(Vector3(0, 1, -8)); // behind, in open air
    GameObject& volume = world.Create("PlayArea");
    volume.SetLayer(content::kPlayAreaLayer);
    // A thin wall from z 2.9 to 3.1, centred on the victim's x and y, so it covers the whole line
    // to the box behind it.
    volume.transform().SetPosition(Vector3(0.25f, 1.15f, 3));
    volume.AddComponent<BoxCollider>().SetSize(Vector3(4, 4, 0.2f));
    volume.SetActive(false);
    struct Case {
        const char* name;
        Transform* target;
        bool volume;
    };
    for (Case c : {Case{"nothing on the line", &empty.transform(), false},
                   Case{"a play-area volume in front", &victim->transform(), true}}) {
        SCOPED_TRACE(c.name);
        muzzle = 0;
        volume.SetActive(c.volume);
        // Gives the physics a step with the volume in its new state before the shot is cast.
        world.FixedSteps(1);
        aggression->Target = Ref<Transform>(c.target);
        aggression->Shoot();
        EXPECT_EQ(muzzle, 1);
        EXPECT_EQ(victimHealth->HP, 1000);
        EXPECT_TRUE(LiveTracers().empty());
    }
}

TEST_F(BotCombatTest, TheInstantHitGunsFlashAndSoundAtTheirMuzzleUnderTheBot) {
    engine::testing::AudioRecorder audio;
    aggression->Target = Ref<Transform>(&victim->transform());
    // Twice over: the first round fills the tracers' pool, the second may add nothing.
    size_t objects = 0;
    for (int round = 0; round < 2; ++round) {
        for (Type type : {Type::Shotgun, Type::EsIdlearm, Type::Deagle, Type::AK}) {
            SCOPED_TRACE(static_cast<int>(type));
            Arm(type);
            AbstractHitscan* gun = weapons->_hitscanWeapon.get();
            ASSERT_NE(gun, nullptr);
            auto* sparks = gun->GetComponentInChildren<ParticleSystem>(true);
            ASSERT_NE(sparks, nullptr);
            // Drops what earlier shots recorded, so that the single play expected below belongs to
            // this one.
            audio.Clear();
            aggression->Shoot();
            EXPECT_EQ(audio.plays().size(), 1u) << "the shot is heard";
            world.Frames(1);
            EXPECT_GT(sparks->particleCount(), 0) << "the flash";
            EXPECT_LT(Vector3::Distance(sparks->transform().position(), gun->AimTransform->position()), 1e-3f)
                << "at the muzzle";
            // Climbs to the topmost parent: a flash detached from the gun, or moved to a pool,
            // would end at some other root.
            Transform* root = &sparks->transform();
            while (root->parent())
                root = root->parent();
            EXPECT_EQ(root, &shooter->transform()) << "the flash stays with the bot";
            world.Seconds(0.5f);
            EXPECT_EQ(sparks->particleCount(), 0) << "and is over at once";
        }
        if (round == 0) objects = World::Current().objectCount();
    }
    EXPECT_EQ(World::Current().objectCount(), objects) << "a shot leaves no object behind";
}

TEST_F(BotCombatTest, TheJavelinBelongsToTheBot) {
    Arm(Type::RocketLauncher);
    aggression->Target = Ref<Transform>(&victim->transform());
    aggression->Shoot();
    std::vector<TweenProjectile*> javelins;
    World::Current().FindObjectsOfType(javelins);
    // Keeps only projectiles in flight, so switched-off ones do not spoil the count of one.
    std::erase_if(javelins, [](TweenProjectile* j) { return !j->gameObject().activeInHierarchy(); });
    ASSERT_EQ(javelins.size(), 1u);
    ASSERT_TRUE(javelins[0]->Explosible);
    EXPECT_EQ(javelins[0]->Explosible->Owner.get(), shooter);
}

// Both rounds run the same up to the finished charge. One bot then stays and must hit; the other
// is despawned in the half second between charge and shot, and that pending shot must be dropped.
TEST_F(BotCombatTest, AnArmedBotHurtByThePlayerTurnsOnItAndFiresButNotOnceDespawned) {
    for (bool despawn : {false, true}) {
        SCOPED_TRACE(despawn);
        BotBehaviour& bot = *Pool::Spawn<BotBehaviour>(*Template::Find(content::kBotArmed), Vector3(-4, 0, 0),
                                                       Quaternion::identity);
        world.Seconds(0.5f);
        ASSERT_TRUE(bot.StateMachine.IsIn<BotBehaviour::WalkState>());
        auto* armed = bot.GetComponent<BotAggression>();
        ASSERT_NE(armed, nullptr);
        BotWeapons* guns = bot.GetComponent<BotWeapons>();
        // Sets the kind alone, after the draw on waking, so that the charge time and the 45 damage
        // expected below are known.
        guns->Type = Type::Deagle;
        victimHealth->HP = 1000;
        Hit(bot, *victim);
        ASSERT_TRUE(bot.StateMachine.IsIn<BotBehaviour::AgressionState>());
        EXPECT_EQ(armed->Target.get(), &victim->transform());
        const Vector3 turned = bot.transform().position();
        bool charged = false;
        armed->OnShootPreparing.Add([&] { charged = true; });
        // At most 120 frames, about two seconds, against the Deagle's charge of one second.
        for (int frame = 0; frame < 120 && !charged; ++frame)
            world.Frames(1);
        ASSERT_TRUE(charged);
        if (despawn) bot.Despawn();
        world.Seconds(1.5f);
        if (despawn) {
            EXPECT_EQ(victimHealth->HP, 1000);
        } else {
            // At most, not exactly: 1.5 s leaves room for more than the one shot.
            EXPECT_LE(victimHealth->HP, 1000 - 45);
            EXPECT_TRUE(bot.StateMachine.IsIn<BotBehaviour::AgressionState>()) << "still fighting";
            EXPECT_LT(Vector3::Distance(bot.transform().position(), turned), 0.5f)
                << "it stands where it turned, not gliding on at its walking pace";
            const Vector3 facing = bot.transform().forward();
            const Vector3 toward = (victim->transform().position() - bot.transform().position()).Normalized();
            // Height is taken out of both directions, as the victim's centre lies above the bot's
            // position. A dot product of 0.95 allows about 18 degrees off the target.
            EXPECT_GT(Vector3::Dot(Vector3(facing.x, 0, facing.z).Normalized(),
                                   Vector3(toward.x, 0, toward.z).Normalized()),
                      0.95f)
                << "it faces its target";
            bot.Despawn();
        }
        world.Seconds(0.2f);
    }
}

} // namespace Korvane::Bots::testing
