/*
 * Checks what a character's skin change or removal does to the things attached to it. The first
 * fixture drives CharacterController: its tests put guns in a skin's weapon holder, swap or
 * destroy, and then look at parents, scales and listener counts. The second fixture has only a
 * body with armor and health, and follows an armor skin from being put on to DisableSkin. Weak
 * Refs are taken before an object is expected to go, since the plain references returned earlier
 * can't be asked afterwards.
 */
#include "character/equipment/BodyArmor.h"
#include "character/equipment/WeaponMeshReplacer.h"
#include "character/equipment/WeaponReconnect.h"
#include "character/player/CharacterController.h"
#include "engine/core/World.h"
#include "health/HealthWithArmor.h"
#include "tests/character/CharacterFixture.h"
#include "tests/character/SkinRig.h"

#include <gtest/gtest.h>

namespace Korvane::testing {
namespace {

// A gun that brings its own hands: a left and a right hand part, each with a mesh that
// takes the skin's hand scale, and a part for a bone no skin has.
const Template& HandGun() {
    // The three lists run in parallel: index 0 is the left hand, 1 the right, 2 the claw. The
    // tests address parts by these indices, so the order of the bone names matters.
    return Template::Register("SkinChangeTest.HandGun", [](GameObject& root) {
        auto& replacer = root.AddComponent<WeaponMeshReplacer>();
        for (const char* bone : {"LeftHand", "RightHand", "Claw"}) {
            Transform& holder = GameObject::Create(std::string(bone) + "Part", &root.transform()).transform();
            Transform& mesh = GameObject::Create("Mesh", &holder).transform();
            replacer._replaceRenderersHolders.emplace_back(&holder);
            replacer._holdersNames.emplace_back(bone);
            replacer._replaceRenderers.emplace_back(&mesh);
        }
    });
}

const Template& PlainGun() {
    return Template::Register("SkinChangeTest.PlainGun",
                              [](GameObject& root) { root.AddComponent<WeaponReconnect>(); });
}

class SkinChangeTest : public CharacterTest {
protected:
    CharacterController* character = nullptr;
    const Template& skinA = RigSkin("SkinChangeTest.A");
    // Hand scale and holder position are set here so that the test can tell values taken from this
    // skin from ones left over from the first.
    const Template& skinB = RigSkin("SkinChangeTest.B", [](SkinRig& rig) {
        rig.controller->ReplacedHandScale = 0.8f;
        // The new skin holds its guns differently.
        rig.weaponHolder->SetLocalPosition(Vector3(0.05f, 0, 0.1f));
    });

    SkinChangeTest() {
        Ground();
        character = &Character<CharacterController>(Vector3(0, 1, 0));
        // The skin holder is assigned while the object is inactive, so it is already in place when
        // the character is activated again. The frame at the end lets startup finish before a test
        // changes the skin.
        character->gameObject().SetActive(false);
        character->_skinHolder =
            Ref<Transform>(&world.Create("SkinHolder", &character->transform()).transform());
        character->gameObject().SetActive(true);
        world.Frames(1);
    }

    // The returned reference belongs to the skin just put on. It dangles once a later call has
    // replaced that skin and a frame has run, so anything needed from the old skin must be read or
    // wrapped in a Ref first.
    CharacterReferencesHolder& Wearing(const Template& skin) {
        character->ChangeSkin(&skin);
        return *character->currentSkin()->GetComponent<CharacterReferencesHolder>();
    }
};

TEST_F(SkinChangeTest, AWeaponSitsInTheNewSkinsHolderWithItsHandsOnTheNewBones) {
    CharacterReferencesHolder& a = Wearing(skinA);
    GameObject& gun =
        World::Current().Instantiate(HandGun(), a.WeaponAnimationSystem->WeaponHolderRight.get());
    auto& replacer = *gun.GetComponent<WeaponMeshReplacer>();
    EXPECT_EQ(replacer.character(), character);
    EXPECT_EQ(replacer._replaceRenderersHolders[0]->parent()->gameObject().name(), "LeftHand");
    EXPECT_TRUE(replacer._replaceRenderersHolders[0]->IsChildOf(a.transform()));

    // Taken before the change, because the reference a can't be used afterwards; the Ref turns
    // false when the object is destroyed.
    Ref<GameObject> oldSkin(&a.gameObject());
    CharacterReferencesHolder& b = Wearing(skinB);
    world.Frames(1);
    EXPECT_FALSE(oldSkin);
    ASSERT_FALSE(gun.IsDestroyed()) << "the weapon steps out of the old skin before it goes";

    Transform* holder = b.WeaponAnimationSystem->WeaponHolderRight.get();
    EXPECT_EQ(gun.transform().parent(), holder);
    // The gun's local pose is reset under the new holder, so its world position equals the
    // holder's, offset of (0.05, 0, 0.1) included.
    EXPECT_EQ(gun.transform().localPosition(), Vector3::zero);
    EXPECT_EQ(gun.transform().localRotation(), Quaternion::identity);
    EXPECT_EQ(gun.transform().localScale(), Vector3::one);
    EXPECT_EQ(gun.transform().position(), holder->position());

    SkinnedMeshRenderer* bones = b.CharRenderersController->GetSkinnedMesh();
    EXPECT_EQ(replacer.sourceRenderer(), bones);
    Transform* left = replacer._replaceRenderersHolders[0].get();
    Transform* right = replacer._replaceRenderersHolders[1].get();
    Transform* claw = replacer._replaceRenderersHolders[2].get();
    ASSERT_TRUE(left && right && claw);
    // In the rig's bone list, index 2 is the left hand and 3 the right. The part itself carries
    // scale 0.45, while the skin's ReplacedHandScale of 0.8 lands on the mesh below it, so the two
    // scales sit on separate transforms.
    EXPECT_EQ(left->parent(), bones->bones()[2].get());
    EXPECT_EQ(right->parent(), bones->bones()[3].get());
    EXPECT_EQ(right->localScale(), Vector3(0.45f, 0.45f, 0.45f));
    EXPECT_EQ(claw->parent(), nullptr) << "a part without its bone stays where the detach left it";
    EXPECT_EQ(replacer._replaceRenderers[1]->localScale(), Vector3(0.8f, 0.8f, 0.8f));
}

TEST_F(SkinChangeTest, ADestroyedWeaponStopsListeningAndTakesItsHandsWithIt) {
    CharacterReferencesHolder& a = Wearing(skinA);
    // The character may have listeners of its own, so the test compares against this baseline
    // instead of zero. Both events are summed: the two guns together must add four and later give
    // back all four.
    const size_t before = character->OnSkinChanged.Count() + character->OnBeforeSkinChange.Count();
    GameObject& plain =
        World::Current().Instantiate(PlainGun(), a.WeaponAnimationSystem->WeaponHolderRight.get());
    GameObject& hands =
        World::Current().Instantiate(HandGun(), a.WeaponAnimationSystem->WeaponHolderRight.get());
    EXPECT_EQ(plain.transform().parent(), a.WeaponAnimationSystem->WeaponHolderRight.get());
    // Once the gun is in the skin, this part hangs under a skin bone and not under the gun.
    // Destroying the gun's own hierarchy would leave it behind, so the replacer has to remove it
    // itself.
    Ref<Transform> leftPart = hands.GetComponent<WeaponMeshReplacer>()->_replaceRenderersHolders[0];
    ASSERT_TRUE(leftPart);
    EXPECT_EQ(character->OnSkinChanged.Count() + character->OnBeforeSkinChange.Count(), before + 4);

    Object::Destroy(&plain);
    Object::Destroy(&hands);
    world.Frames(1);
    EXPECT_EQ(character->OnSkinChanged.Count() + character->OnBeforeSkinChange.Count(), before);
    EXPECT_FALSE(leftPart) << "hand parts on the skin's bones go with their weapon";

    // Another change raises the skin events again, this time with both guns gone; a listener left
    // behind would be called here.
    Wearing(skinB);
    world.Frames(1);
    EXPECT_TRUE(character->currentSkin());
}

// An armoured health above an armor skin: 100 HP, no armor of its own.
class BodyArmorTest : public ::testing::Test {
protected:
    engine::testing::TestWorld world;
    GameObject* body = nullptr;
    HealthWithArmor* health = nullptr;
    Armor* armor = nullptr;
    const Template& armorSkin = RigSkin<BodyArmor>("BodyArmorTest.Armor", [](SkinRig& rig) {
        auto* skin = rig.root->GetComponent<BodyArmor>();
        skin->_armorValue = 50;
        skin->_minuteRegen = 10;
    });

    BodyArmorTest() {
        body = &world.Create("Body");
        // Inactive until the health knows its armor, so that activation finds the two already
        // linked.
        body->SetActive(false);
        armor = &body->AddComponent<Armor>();
        health = &body->AddComponent<HealthWithArmor>();
        health->HP = 100;
        health->_armor = Ref<Armor>(armor);
        body->SetActive(true);
    }
};

TEST_F(BodyArmorTest, WornArmorAddsRegeneratesEachMinuteAndComesOffWithTheSkin) {
    GameObject& worn = World::Current().Instantiate(armorSkin, &body->transform());
    auto& skin = *worn.GetComponent<BodyArmor>();
    EXPECT_EQ(skin.health.get(), health);
    EXPECT_EQ(armor->MaxValue, 50);
    EXPECT_EQ(armor->Value(), 50);

    // The armor takes all 45 points, 50 - 45 = 5, and health stays at 100. That matters below:
    // only because health is full does the heal go to the armor.
    health->ApplyDamage(45);
    EXPECT_EQ(armor->Value(), 5);
    // The checks stand on either side of the minute: nothing at 59 s, 5 + 10 = 15 at 61 s, and 25
    // at 121 s, after the second tick.
    world.Seconds(59);
    EXPECT_EQ(armor->Value(), 5);
    world.Seconds(2);
    EXPECT_EQ(armor->Value(), 15) << "a full health's heal goes into the armor";
    world.Seconds(60);
    EXPECT_EQ(armor->Value(), 25);

    Ref<GameObject> hips(skin._hips.get());
    skin.DisableSkin();
    EXPECT_EQ(armor->MaxValue, 0);
    EXPECT_EQ(armor->Value(), 0);
    EXPECT_FALSE(hips);
    // Two minutes would bring two more ticks, so a value still at 0 shows that regeneration ended
    // with the skin.
    world.Seconds(120);
    EXPECT_EQ(armor->Value(), 0);
    EXPECT_EQ(health->HP, 100);
}

TEST_F(BodyArmorTest, ArmorWithoutAHealthIsStillRemovedAndLowersNothing) {
    // This parent has no health above it, so the skin finds none. The body's armor gets 20 from
    // elsewhere, and DisableSkin must not take the skin's 50 off it.
    GameObject& elsewhere = world.Create("Elsewhere");
    GameObject& worn = World::Current().Instantiate(armorSkin, &elsewhere.transform());
    auto& skin = *worn.GetComponent<BodyArmor>();
    EXPECT_FALSE(skin.health);
    health->AddArmor(20);
    Ref<GameObject> object(&worn);
    skin.DisableSkin();
    EXPECT_FALSE(object);
    EXPECT_EQ(armor->MaxValue, 20);
    EXPECT_EQ(armor->Value(), 20);
}

} // namespace
} // namespace Korvane::testing
