/*
 * Assembles a whole player in a test world: floor, camera, skin registry, character, ragdoll,
 * health and input, linked as the components expect. The PlayerRig constructor does this in a
 * fixed order, first the surroundings, then the rig and its character, which are linked while
 * inactive and switched on at the end. BuildPlayerSkin supplies the skin that the registry offers
 * as `default`.
 */
#pragma once

#include "character/animation/CharacterAnimation.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CharacterController.h"
#include "character/player/CharacterInput.h"
#include "engine/camera/VirtualCamera.h"
#include "health/Health.h"
#include "health/RagdollPart.h"
#include "tests/character/CharacterFixture.h"

#include <memory>

namespace Korvane::testing {

// Must differ from the player and rail layers, because collision rules and the ground mask pick
// out the bones by it.
constexpr int kBoneLayer = 10;

// The player's skin: a root, the hips bone (a 1 kg ragdoll bone under the root) with the
// spine above it, and the body animation on its own object.
inline void BuildPlayerSkin(GameObject& root) {
    auto& skin = root.AddComponent<Skin>();
    GameObject& animated = GameObject::Create("Root", &root.transform());
    GameObject& hips = GameObject::Create("Hips", &animated.transform());
    hips.SetLayer(kBoneLayer);
    hips.transform().SetLocalPosition(Vector3(0, 0.1f, 0));
    auto& collider = hips.AddComponent<SphereCollider>();
    collider.SetRadius(0.2f);
    auto& bone = hips.AddComponent<Rigidbody>();
    // Kinematic, so the bone follows its parent instead of falling until something makes it
    // dynamic.
    bone.SetKinematic(true);
    auto& part = hips.AddComponent<RagdollPart>();
    part._rigidbody = Ref<Rigidbody>(&bone);
    part._collider = Ref<Collider>(&collider);
    GameObject& spine = GameObject::Create("Spine", &hips.transform());
    spine.transform().SetLocalPosition(Vector3(0, 0.3f, 0));
    skin._hips = Ref<GameObject>(&hips);
    GameObject& body = GameObject::Create("Body", &root.transform());
    auto& animation = body.AddComponent<CharacterAnimation>();
    // Disabled because it gets no player and no clips here; it exists so that the holder has a
    // body animation to point to.
    animation.SetEnabled(false);
    auto& holder = root.AddComponent<CharacterReferencesHolder>();
    holder.RagdollParts = {Ref<RagdollPart>(&part)};
    holder.Hips = Ref<Rigidbody>(&bone);
    holder.Root = Ref<Transform>(&animated.transform());
    holder.Spine = Ref<Transform>(&spine.transform());
    holder.CharacterAnimation = Ref<CharacterAnimation>(&animation);
}

inline const Template& PlayerSkin() {
    return Template::Register("PlayerRig.Skin", BuildPlayerSkin);
}

// A second skin of the same build, for skin changes.
inline const Template& OtherPlayerSkin() {
    // The same builder under another name gives a separate template, so a test can tell that the
    // skin changed.
    return Template::Register("PlayerRig.OtherSkin", BuildPlayerSkin);
}

// The player as the game scene holds it: the rig root carries the ragdoll, the health and
// the input; the character (capsule body, legs, skin holder) is its child; the ragdoll's
// follow camera sits beside them.
class PlayerRig : public CharacterScene {
public:
    // Plain pointers to objects that belong to the inherited `world`, so they are valid only as
    // long as this rig.
    GameObject* rig = nullptr;
    CharacterController* character = nullptr;
    CharacterRagdollController* ragdoll = nullptr;
    CharacterInput* input = nullptr;
    Health* health = nullptr;
    VirtualCamera* ragdollCamera = nullptr;

    explicit PlayerRig(const Tuning& tuning = {}, const Vector3& at = Vector3(0, 1, 0)) {
        // The hips sphere of a worn skin lies inside the character's capsule, and contacts between
        // the two would push them apart.
        Physics::IgnoreLayerCollision(kPlayerLayer, kBoneLayer);
        world.input();
        Ground();
        MainCamera();
        // Comes before the character, so that the `default` skin is already indexed when the
        // character wakes.
        Registry();

        rig = &world.Create("PlayerRig");
        rig->SetActive(false);
        health = &rig->AddComponent<Health>();
        health->HP = 100;
        character = &Character<CharacterController>(at, true, tuning);
        // Character returns an object that is already active. It is switched off again while its
        // parent, ground mask and skin holder change, so that it comes back on with all of them
        // set.
        character->gameObject().SetActive(false);
        character->transform().SetParent(&rig->transform());
        // Replaces the mask from Character, which leaves out only the player layer. Without the
        // bone layer's bit removed too, the hover could take the character's own hips for ground.
        character->_groundLayers =
            LayerMask(~(LayerMask::Layer(kPlayerLayer).value | LayerMask::Layer(kBoneLayer).value));
        GameObject& holder = world.Create("SkinHolder", &character->transform());
        character->_skinHolder = Ref<Transform>(&holder.transform());

        GameObject& cameraObject = world.Create("RagdollCamera");
        ragdollCamera = &cameraObject.AddComponent<VirtualCamera>();
        ragdollCamera->SetEnabled(false);

        ragdoll = &rig->AddComponent<CharacterRagdollController>();
        ragdoll->Health = Ref<Health>(health);
        ragdoll->_characterController = Ref<CharacterController>(character);
        // The capsule's body, which exists because the character was made with withBody = true.
        ragdoll->_mainBody = Ref<Rigidbody>(character->rigidbody());
        ragdoll->_camera = Ref<VirtualCameraBase>(ragdollCamera);

        input = &rig->AddComponent<CharacterInput>();
        input->_characterController = Ref<CharacterController>(character);
        input->_ragdollController = Ref<RagdollController>(ragdoll);

        // The rig is still inactive, so this only sets the character's own flag; the next line
        // then brings rig and character to life together.
        character->gameObject().SetActive(true);
        rig->SetActive(true);
    }

    // The registry is filled while inactive, as it indexes its collections on waking. The record
    // is available by default, so the skin needs no unlock.
    void Registry() {
        auto db = std::make_unique<InventoryDB>();
        auto record = std::make_unique<SkinData>();
        record->ItemId = "default";
        record->ItemTemplate = &PlayerSkin();
        record->IsDefaultAvailable = true;
        db->Items.push_back(std::move(record));
        auto& asset = static_cast<InventoryDB&>(Resources::Add(std::move(db), "PlayerRigSkins"));
        GameObject& object = world.Create("Registry");
        object.SetActive(false);
        object.AddComponent<InventoryController>()._collections.emplace_back(&asset);
        object.SetActive(true);
    }

    // Null while the ragdoll has no parts. Index 0 is the hips because BuildPlayerSkin lists that
    // one part only.
    RagdollPart* hipsPart() const {
        return ragdoll->RagdollParts().empty() ? nullptr : ragdoll->RagdollParts()[0].get();
    }
    Rigidbody* hips() const { return ragdoll->Hips(); }
};

} // namespace Korvane::testing
