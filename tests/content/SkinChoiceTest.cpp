/*
 * Boots the game in-process and checks which skin and leg implant the player ends up with. The
 * first test runs two Launch objects one after the other on a single settings file: what the first
 * equips must be found by the second, so the file is the only thing that carries the choice
 * across. The second test stays in one session, puts on both entries of the skin table in turn and
 * compares colour and spine height once the parts the character relies on are known to be there.
 */
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/LegsController.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "content/Legs.h"
#include "content/Skins.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SqliteSettingsStore.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/content/GameSession.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

using namespace engine;
using namespace Korvane;
using content::testing::GameSession;

namespace {

// One run of the game on the settings file of `folder`.
struct Launch {
    // The store is put in before Boot, so whatever the game reads from its settings while starting
    // comes from this folder's file. The restart test relies on it: the second launch is asked for
    // its skin straight after construction, with no frames run in between.
    explicit Launch(const engine::testing::TempFolder& folder) {
        session.world.world().System<SettingsService>().SetStore(
            SqliteSettingsStore::Open(folder / "settings.db"));
        session.Boot();
    }
    // Gives an empty string when the skin, its data or its template is missing, so a comparison
    // with a real template name fails as a normal expectation instead of dereferencing null.
    std::string wornTemplate() const {
        Skin* skin = session.character->currentSkin();
        return skin && skin->Data && skin->Data->ItemTemplate ? skin->Data->ItemTemplate->name() : "";
    }
    GameSession session;
};

TEST(SkinChoice, TheEquippedSkinAndLegsSurviveARestartOnTheSameDataFolder) {
    engine::testing::TempFolder folder("skins");
    {
        // The inner block ends the first launch before the second opens the same settings.db, so
        // the two sessions never overlap.
        Launch first(folder);
        EXPECT_EQ(first.wornTemplate(), content::kDefaultSkin.templateName)
            << "a fresh install wears the default";
        const Template* scout = InventoryController::GetItemS(content::kScoutSkin.itemId);
        ASSERT_NE(scout, nullptr) << "the skin database lists the second skin";
        first.session.character->ChangeSkin(scout);
        first.session.world.Frames(2);
        EXPECT_EQ(first.wornTemplate(), content::kScoutSkin.templateName);
        EXPECT_EQ(Prefs::GetString(CharacterController::_equipedSkin), content::kScoutSkin.itemId);
        first.session.character->_legsController->SetImplant(
            InventoryController::GetItemS(content::kJetLegs.itemId));
        first.session.world.Frames(2);
    }
    Launch second(folder);
    EXPECT_EQ(second.wornTemplate(), content::kScoutSkin.templateName);
    second.session.world.Frames(2);
    // Nothing in the first launch checks that the legs were saved; this second launch is the
    // proof.
    LegsImplant* legs = second.session.character->_legsController->Implant.get();
    ASSERT_NE(legs, nullptr);
    ASSERT_NE(legs->Data, nullptr) << "a fitted implant, not the slot's own";
    EXPECT_EQ(legs->Data->ItemId, content::kJetLegs.itemId);
    EXPECT_EQ(second.session.world.log().Count(LogLevel::Error), 0);
}

// The two skins differ in colour and in height, and each carries what the character's parts
// attach to: the five renderer slots, eleven ragdoll bones and the body animation.
TEST(SkinChoice, TheTwoSkinsDifferInColourAndProportions) {
    GameSession session;
    session.Boot();
    float heights[2] = {};
    Color colours[2];
    for (int i = 0; i < 2; ++i) {
        const content::SkinLook& look = content::kSkins[static_cast<size_t>(i)];
        session.character->ChangeSkin(InventoryController::GetItemS(look.itemId));
        session.world.Frames(2);
        Skin* skin = session.character->currentSkin();
        ASSERT_NE(skin, nullptr) << look.itemId;
        auto* holder = skin->GetComponent<CharacterReferencesHolder>();
        ASSERT_NE(holder, nullptr) << look.itemId;
        EXPECT_EQ(holder->RagdollParts.size(), 11u) << look.itemId;
        EXPECT_NE(holder->CharacterAnimation.get(), nullptr) << look.itemId;
        EXPECT_NE(holder->BodyIK.get(), nullptr) << look.itemId;
        ASSERT_NE(holder->CharRenderersController.get(), nullptr) << look.itemId;
        SkinnedMeshRenderer* body = holder->CharRenderersController->_baseRenderers[2].get();
        ASSERT_NE(body, nullptr) << look.itemId;
        colours[i] = body->sharedMaterial()->color();
        // Measured from the player's own position, so the ground height where each skin is tried
        // on cancels out.
        heights[i] = holder->Spine->position().y - session.position().y;
    }
    EXPECT_NE(colours[0], colours[1]);
    // The margin keeps a rounding difference from passing: 1.10 against 1.05 holds, 1.10 against
    // 1.08 does not. It also fixes the table's order, with the taller skin at index 0.
    EXPECT_GT(heights[0], heights[1] + 0.03f) << "the scout is the smaller of the two";
}

} // namespace
