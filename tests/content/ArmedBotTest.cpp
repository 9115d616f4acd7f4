// An armed bot in the game scene: the player shoots it with the rifle, it turns on the player
// and fires back, and the player takes the damage.
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "character/inventory/InventoryController.h"
#include "content/ArmedBots.h"
#include "engine/pool/Pool.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "tests/content/GameSession.h"
#include "tests/support/AudioRecorder.h"
#include "weapons/AbstractHitscan.h"
#include "weapons/CharacterWeaponController.h"
#include "world/building/AimTarget.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::Bots;
using content::testing::GameSession;

namespace {

// The point of the view's centre line that lies `distance` metres from the player over the
// ground: a bot standing there is under the crosshair.
Vector3 UnderTheCrosshair(const Vector3& player, float distance) {
    const Vector3 eye = Camera::main()->transform().position();
    const Vector3 ground = BuildingSystem::AimTarget::T()->position();
    Vector3 best = ground;
    float bestError = 1e9f;
    for (int i = 0; i <= 400; ++i) {
        const Vector3 at = Vector3::Lerp(eye, ground, static_cast<float>(i) / 400);
        Vector3 flat = at - player;
        flat.y = 0;
        const float error = std::abs(flat.Magnitude() - distance);
        if (error < bestError) {
            bestError = error;
            best = at;
        }
    }
    return best;
}

} // namespace

TEST(ArmedBot, ShotWithTheRifleItFiresBackAndHurtsThePlayer) {
    GameSession g;
    g.Boot();
    g.Run(1.5f);
    ASSERT_NE(Template::Find(content::kBotArmed), nullptr);

    auto* record = dynamic_cast<WeaponData*>(InventoryController::GetItemDataS("rifle"));
    ASSERT_NE(record, nullptr);
    record->Select();
    g.Run(0.3f);
    auto* slot = CharacterWeaponController::OfPlayer();
    ASSERT_TRUE(slot && slot->Weapon);
    ASSERT_EQ(slot->Weapon->Data->ItemId, "rifle");

    // Hit held: the arms come up and the rifle fires at the level ahead.
    const int before = g.health->HP;
    g.input().Press("<Keyboard>/leftCtrl");
    g.Run(0.5f);

    // A bot walks in under the crosshair, 5 m ahead; the next bullets meet it.
    const Vector3 line = UnderTheCrosshair(g.position(), 5);
    ASSERT_GT(line.y, 0.4f) << "the view's line meets the bot above its feet";
    ASSERT_LT(line.y, 1.6f) << "and below its head";
    auto* bot = Pool::Spawn<BotBehaviour>(*Template::Find(content::kBotArmed), Vector3(line.x, 0, line.z),
                                          Quaternion::identity);
    ASSERT_NE(bot, nullptr);
    // A pistol in its hands, so that one shot is a known 45.
    auto* guns = bot->GetComponent<BotWeapons>();
    guns->_currentWeapon->SetActive(false);
    guns->Type = BotWeapons::WeaponType::Deagle;
    guns->_currentWeapon = guns->_weapons[static_cast<size_t>(guns->Type)];
    guns->_currentWeapon->SetActive(true);
    guns->_hitscanWeapon =
        Ref<AbstractHitscan>(guns->_currentWeapon->GetComponentInChildren<AbstractHitscan>());
    const int botBefore = bot->BotHealth()->HP;
    const bool hurt = g.RunUntil([&] { return bot->BotHealth()->HP < botBefore; }, 1);
    g.input().Release("<Keyboard>/leftCtrl");
    ASSERT_TRUE(hurt) << "the rifle's shots lower the bot's hit points";
    EXPECT_FALSE(bot->BotHealth()->IsDead);
    g.Run(0.1f);
    ASSERT_TRUE(bot->StateMachine.IsIn<BotBehaviour::AgressionState>())
        << "the hit turns the bot on the player";
    EXPECT_TRUE(bot->GetComponent<BotAggression>()->Target);

    // The player steps aside from where the game began: the bot's aim follows.
    engine::testing::AudioRecorder audio;
    const Vector3 start = g.position();
    g.input().Press("<Keyboard>/d");
    g.Run(0.6f);
    g.input().Release("<Keyboard>/d");
    ASSERT_GT(Vector3::Distance(g.position(), start), 1.5f);
    EXPECT_TRUE(g.RunUntil([&] { return g.health->HP < before; }, 4)) << "the bot's shot hurts the player";
    EXPECT_EQ(before - g.health->HP, 45);
    EXPECT_GE(audio.Count("BotDeagleShot"), 1) << "the shot is heard";
    auto* flash = guns->_currentWeapon->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(flash, nullptr);
    EXPECT_GT(flash->particleCount(), 0) << "and flashes at the muzzle";
}
