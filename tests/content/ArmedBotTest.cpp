// An armed bot in the game scene: the player hits it, it turns on the player and fires
// back, and the player takes the damage.
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "character/inventory/InventoryController.h"
#include "content/ArmedBots.h"
#include "engine/pool/Pool.h"
#include "tests/content/GameSession.h"
#include "weapons/CharacterWeaponController.h"

using namespace engine;
using namespace Korvane;
using namespace Korvane::Bots;
using content::testing::GameSession;

TEST(ArmedBot, HitByThePlayerItFiresBackAndHurtsThePlayer) {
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

    // The bot stands 5 m ahead of the player.
    const Vector3 at = g.position() + Vector3(0, 0, 5);
    auto* bot = Pool::Spawn<BotBehaviour>(*Template::Find(content::kBotArmed), Vector3(at.x, 0, at.z),
                                          Quaternion::identity);
    ASSERT_NE(bot, nullptr);
    // A pistol, so that one shot is a known 45.
    bot->GetComponent<BotWeapons>()->Type = BotWeapons::WeaponType::Deagle;
    g.Run(0.3f);
    const int before = g.health->HP;

    // The player's hit, as the player's guns deliver it: damage with the player as its source.
    bot->BotHealth()->ApplyDamage(10);
    bot->BotHealth()->SetDamageSource(&g.health->gameObject(), g.position());
    ASSERT_TRUE(bot->StateMachine.IsIn<BotBehaviour::AgressionState>())
        << "the hit turns the bot on the player";
    EXPECT_TRUE(bot->GetComponent<BotAggression>()->Target);

    EXPECT_TRUE(g.RunUntil([&] { return g.health->HP < before; }, 4)) << "the bot's shot hurts the player";
    EXPECT_EQ(before - g.health->HP, 45);
}
