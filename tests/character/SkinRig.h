#pragma once

#include "character/animation/WeaponAnimationSystem.h"
#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <array>
#include <string>
#include <vector>

namespace Korvane::testing {

using namespace engine;

// A skin's skeleton: Root / Hips / Spine / {LeftHand, RightHand / WeaponHolderRight}, its
// renderer slots with one mesh per slot bound to every bone, and its references record.
struct SkinRig {
    GameObject* root = nullptr;
    CharRenderersController* controller = nullptr;
    CharacterReferencesHolder* holder = nullptr;
    std::array<SkinnedMeshRenderer*, CharRenderersController::kCount> base{};
    Transform* hips = nullptr;
    Transform* spine = nullptr;
    Transform* leftHand = nullptr;
    Transform* rightHand = nullptr;
    Transform* weaponHolder = nullptr;

    Transform* Bone(const char* name, Transform* parent) {
        Transform& t = GameObject::Create(name, parent).transform();
        t.SetLocalPosition(Vector3(0, 0.2f, 0));
        return &t;
    }

    // Builds the rig into `object` (a skin template's root, or a plain object).
    explicit SkinRig(GameObject& object) : root(&object) {
        Transform* skeleton = Bone("Root", &object.transform());
        hips = Bone("Hips", skeleton);
        spine = Bone("Spine", hips);
        leftHand = Bone("LeftHand", spine);
        rightHand = Bone("RightHand", spine);
        weaponHolder = &GameObject::Create("WeaponHolderRight", rightHand).transform();
        controller = &object.AddComponent<CharRenderersController>();
        static const char* slotNames[] = {"LegL", "LegR", "Body", "ArmL", "ArmR"};
        for (int i = 0; i < CharRenderersController::kCount; ++i) {
            GameObject& part = GameObject::Create(slotNames[i], &object.transform());
            base[i] = &part.AddComponent<SkinnedMeshRenderer>();
            base[i]->SetBones(std::vector<Transform*>{hips, spine, leftHand, rightHand});
            base[i]->SetRootBone(hips);
            controller->_baseRenderers[i] = Ref<SkinnedMeshRenderer>(base[i]);
        }
        holder = &object.AddComponent<CharacterReferencesHolder>();
        holder->CharRenderersController = Ref<CharRenderersController>(controller);
        // The aim layer is disabled on a template, as on the real skins; it only carries the holder here.
        auto& aim = object.AddComponent<WeaponAnimationSystem>();
        aim.SetEnabled(false);
        aim.WeaponHolderRight = Ref<Transform>(weaponHolder);
        holder->WeaponAnimationSystem = Ref<WeaponAnimationSystem>(&aim);
    }

    SkinnedMeshRenderer* Base(CharRendererElements element) const { return base[static_cast<int>(element)]; }
};

// A skin template built on SkinRig; `extra` adds to it (overrides, armour, outfits).
template <class SkinT = Skin>
const Template& RigSkin(const std::string& name, std::function<void(SkinRig&)> extra = {}) {
    return Template::Register(name, [extra](GameObject& root) {
        auto& skin = root.AddComponent<SkinT>();
        SkinRig rig(root);
        skin._hips = Ref<GameObject>(&rig.hips->gameObject());
        if (extra) extra(rig);
    });
}

// A skinned mesh of its own bones (named like the rig's), as an outfit or a weapon hand
// made on another copy of the skeleton brings.
inline SkinnedMeshRenderer& ForeignMesh(const char* name, Transform* parent,
                                        const std::vector<std::string>& boneNames) {
    GameObject& object = GameObject::Create(name, parent);
    std::vector<Transform*> bones;
    for (const std::string& bone : boneNames)
        bones.push_back(&GameObject::Create(bone, &object.transform()).transform());
    auto& renderer = object.AddComponent<SkinnedMeshRenderer>();
    renderer.SetBones(bones);
    if (!bones.empty()) renderer.SetRootBone(bones.front());
    return renderer;
}

} // namespace Korvane::testing
