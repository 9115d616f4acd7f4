/*
 * Shared helpers for the weapon tests: a floating ragdoll, a weapon and a hit button that record
 * what is done to them, and a world with a working weapon slot. SlotWorld is built in stages: its
 * constructor registers the templates and items, AddSlot makes the rig, and TakeOverSkin hands the
 * slot a skin. The weapon appears in a frame after that, so a test runs one before it looks for
 * it. Parts are wired on inactive objects and activated last, so they start with their references
 * set.
 */
#pragma once

#include "character/animation/WeaponAnimationSystem.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "interface/controls/HitButtonSettings.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestWorld.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Korvane::testing {

using namespace engine;
using engine::testing::TestWorld;

// A ragdoll under a body of 100 hit points: a floating bone (a sphere of 0.3 m) 1 m up and `z`
// ahead for each of `ahead`, loose after two frames unless `kinematic`.
inline std::vector<RagdollPart*> FloatingRagdoll(TestWorld& world, std::initializer_list<float> ahead,
                                                 bool kinematic) {
    GameObject& root = world.Create("Ragdoll");
    root.SetActive(false);
    auto& health = root.AddComponent<Health>();
    health.HP = 100;
    auto& ragdoll = root.AddComponent<RagdollController>();
    ragdoll.Health = Ref<Health>(&health);
    // Returned in the order of the given distances, so a caller can pick a bone by index.
    std::vector<RagdollPart*> parts;
    for (float z : ahead) {
        GameObject& bone = world.Create("Bone", &root.transform());
        // A world position, so the bone's distance does not depend on the root.
        bone.transform().SetPosition(Vector3(0, 1, z));
        auto& collider = bone.AddComponent<SphereCollider>();
        collider.SetRadius(0.3f);
        auto& body = bone.AddComponent<Rigidbody>();
        body.SetUseGravity(false);
        auto& part = bone.AddComponent<RagdollPart>();
        part._rigidbody = Ref<Rigidbody>(&body);
        part._collider = Ref<Collider>(&collider);
        // The controller has to know every bone, as this list is what ties them together as one
        // ragdoll.
        ragdoll._ragdollParts.emplace_back(&part);
        parts.push_back(&part);
    }
    root.SetActive(true);
    world.Frames(2);
    // The bones are let loose after the frames above, once the ragdoll has started.
    if (!kinematic)
        for (RagdollPart* part : parts)
            part->Activate();
    return parts;
}

// A weapon that writes down every call the driver makes.
class RecordingWeapon : public AbstractWeapon {
public:
    // In the order made, so a test can compare the whole sequence. Setup and Deselect are kept out
    // of it and have their own fields, which leaves just the firing calls to compare.
    std::vector<std::string> calls;
    int setups = 0;
    bool deselected = false;
    void HitStart() override { calls.push_back("start"); }
    void HitHold() override { calls.push_back("hold"); }
    void HitEnd() override { calls.push_back("end"); }
    void HitIterrupt() override { calls.push_back("interrupt"); }
    void Setup(CharacterWeaponController&) override { ++setups; }
    // Notes the call and then runs the base version, so the weapon is still put away as usual.
    void Deselect() override {
        deselected = true;
        AbstractWeapon::Deselect();
    }
    // Each comparison adds 1 when it matches and 0 when it does not.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

// The hit button's face as a test sees it: the last caption and sprite set.
class RecordingHitButton : public HitButtonSettings {
public:
    std::string text;
    // The sprite itself is not kept, just whether an override is in force.
    bool spriteSet = false;
    void OverrideSprite(std::shared_ptr<Sprite>) override { spriteSet = true; }
    void ResetSprite() override { spriteSet = false; }
    void OverrideText(const std::string& value) override { text = value; }
    // An empty text therefore means that no caption is overriding the button's own.
    void ResetText() override { text.clear(); }
    void DisableAdditionalButton() override {}
};

// A world with a floor, an item registry and the player's weapon slot on a rig with a health;
// a skin is an aim layer with its two weapon holders and the renderer slots.
class SlotWorld {
public:
    // Declared first, so it is built before the pointers below are used and outlives them.
    TestWorld world;
    // This and the two pointers after it are null until AddSlot. They do not own what they point
    // to.
    GameObject* rig = nullptr;
    Health* health = nullptr;
    CharacterWeaponController* slot = nullptr;
    // This and the two pointers after it are null until TakeOverSkin, and a second skin would
    // replace them.
    WeaponAnimationSystem* aim = nullptr;
    CharRenderersController* renderers = nullptr;
    CharacterReferencesHolder* holder = nullptr;

    // Records: id, template name, available, akimbo; and a non-weapon record "crate".
    struct Record {
        const char* id;
        const char* templateName;
        bool available;
        bool akimbo;
    };

    // Each record's template is looked up by name here, so a test with a template of its own
    // registers it before building the SlotWorld.
    explicit SlotWorld(const std::vector<Record>& records) {
        world.input();
        Template::Register("Slot.Recording", [](GameObject& root) {
            auto& weapon = root.AddComponent<RecordingWeapon>();
            weapon.AimTransform =
                Ref<Transform>(&GameObject::Create("Muzzle", &root.transform()).transform());
        });
        Template::Register("Slot.Crate", [](GameObject&) {});
        auto db = std::make_unique<InventoryDB>();
        for (const Record& r : records) {
            auto record = std::make_unique<WeaponData>();
            record->ItemId = r.id;
            record->ItemTemplate = Template::Find(r.templateName);
            record->IsDefaultAvailable = r.available;
            record->IsAkimbo = r.akimbo;
            db->Items.push_back(std::move(record));
        }
        // Available and with a template, so its type is the one thing that keeps it from being a
        // weapon. A Prop is not a WeaponData.
        auto crate = std::make_unique<Prop>();
        crate->ItemId = "crate";
        crate->ItemTemplate = Template::Find("Slot.Crate");
        crate->IsDefaultAvailable = true;
        db->Items.push_back(std::move(crate));
        // Ownership passes to Resources, and the registry refers to the stored asset, not to the
        // local pointer.
        auto& asset = static_cast<InventoryDB&>(Resources::Add(std::move(db), "SlotWorldItems"));
        GameObject& registry = world.Create("Registry");
        registry.SetActive(false);
        registry.AddComponent<InventoryController>()._collections.emplace_back(&asset);
        registry.SetActive(true);
    }

    // The rig; nothing is made until a skin is taken over.
    void AddSlot() {
        // A test that wants a stored choice sets it before this call. The rig is activated after
        // the slot has its health, and listening is switched on last.
        rig = &world.Create("Rig");
        rig->SetActive(false);
        health = &rig->AddComponent<Health>();
        health->HP = 100;
        slot = &rig->AddComponent<CharacterWeaponController>();
        slot->_health = Ref<Health>(health);
        rig->SetActive(true);
        slot->EnableWeapon();
    }

    // Needs AddSlot first, since it hands the skin to the slot.
    void TakeOverSkin() {
        GameObject& skin = world.Create("Skin");
        aim = &skin.AddComponent<WeaponAnimationSystem>();
        // Switched off, with the tests setting IsAimFull by hand to say when the arms are up.
        aim->SetEnabled(false);
        aim->WeaponHolderRight = Ref<Transform>(&world.Create("HolderR", &skin.transform()).transform());
        aim->WeaponHolderLeft = Ref<Transform>(&world.Create("HolderL", &skin.transform()).transform());
        renderers = &skin.AddComponent<CharRenderersController>();
        holder = &skin.AddComponent<CharacterReferencesHolder>();
        holder->WeaponAnimationSystem = Ref<WeaponAnimationSystem>(aim);
        holder->CharRenderersController = Ref<CharRenderersController>(renderers);
        // Comes last because the slot takes its references from the holder, which must be filled
        // by then.
        slot->AttachFromHolder(*holder);
    }

    // Null when the hand is empty and also when it holds another kind of weapon, such as the
    // HitscanWeapon of the akimbo test.
    RecordingWeapon* right() const { return dynamic_cast<RecordingWeapon*>(slot->Weapon.get()); }
    // The id must be that of a weapon record; for "crate" or an unknown id the cast gives null and
    // there is nothing to refer to.
    WeaponData& Data(const char* id) const {
        return *dynamic_cast<WeaponData*>(InventoryController::GetItemDataS(id));
    }
    std::string Stored() const {
        return Prefs::GetString(CharacterWeaponController::_equipedWeapon, "<none>");
    }

    // The key stays down until Release, and a frame or a physics step has to run in between for
    // the slot to see the press.
    void Press() { world.input().Press("<Keyboard>/leftCtrl"); }
    void Release() { world.input().Release("<Keyboard>/leftCtrl"); }
};

} // namespace Korvane::testing
