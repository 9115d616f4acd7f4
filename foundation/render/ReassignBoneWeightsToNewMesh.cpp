/*
 * Polls a flag each frame and, once it is set, swaps the bones of the skinned mesh for transforms
 * of the same names under another armature. The armature, root bone and renderer are all looked up
 * before the first write, so a failed lookup logs an error and leaves the mesh as it was.
 */
#include "foundation/render/ReassignBoneWeightsToNewMesh.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <vector>

void ReassignBoneWeightsToNewMesh::Update() {
    if (!_reassign) return;
    Reassign();
    // Cleared after a failed attempt too, so an error is logged once per request and not every
    // frame.
    _reassign = false;
}

engine::Transform* ReassignBoneWeightsToNewMesh::FindByName(engine::Transform& root, std::string_view name) {
    if (root.gameObject().name() == name) return &root;
    for (int i = 0; i < root.childCount(); ++i)
        if (engine::Transform* found = FindByName(*root.GetChild(i), name)) return found;
    return nullptr;
}

void ReassignBoneWeightsToNewMesh::Reassign() {
    engine::Transform* armature = _newArmature.get();
    if (!armature) {
        engine::Log::Error("No new armature assigned");
        return;
    }
    engine::Transform* root = FindByName(*armature, _rootBoneName);
    if (!root) {
        engine::Log::Error("Root bone not found");
        return;
    }
    auto* skinned = GetComponent<engine::SkinnedMeshRenderer>();
    if (!skinned) {
        engine::Log::Error("SkinnedMeshRenderer not found");
        return;
    }
    skinned->SetRootBone(root);
    std::vector<engine::Ref<engine::Transform>> bones = skinned->bones();
    for (engine::Ref<engine::Transform>& bone : bones) {
        engine::Transform* old = bone.get();
        // An empty slot keeps its place, because the mesh's weights refer to bones by index.
        if (!old) continue;
        // A bone without a namesake in the new armature stays.
        if (engine::Transform* namesake = FindByName(*armature, old->gameObject().name())) bone = namesake;
    }
    skinned->SetBones(std::move(bones));
    engine::Log::Info("Bones reassigned successfully.");
}
