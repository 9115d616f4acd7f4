/*
 * Binds meshes and holders to the skeleton of a source renderer, either by bone name through a map
 * or by copying the bone list as it is. The name-based methods build a fresh map on each call,
 * because it holds raw pointers that would dangle once the skin's bones are gone. SetGlobalScale
 * works apart from this, on a single transform.
 */
#include "character/equipment/Extensions.h"

#include "character/equipment/CharRenderersController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <cmath>

namespace Korvane {

Extensions::BoneMap Extensions::GetBoneMap(const SkinnedMeshRenderer& source) {
    BoneMap map;
    for (const Ref<Transform>& bone : source.bones()) {
        if (Transform* t = bone.get()) map[t->gameObject().name()] = t;
    }
    return map;
}

void Extensions::CopyBonesFrom(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source) {
    const BoneMap map = GetBoneMap(source);
    // The list keeps the target's length and order because the mesh's vertices refer to bones by
    // index; an entry without a match stays empty and does not shift the others.
    std::vector<Ref<Transform>> bones(target.bones().size());
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* own = target.bones()[i].get();
        if (!own) continue;
        auto found = map.find(own->gameObject().name());
        if (found != map.end()) bones[i] = Ref<Transform>(found->second);
    }
    target.SetBones(std::move(bones));
}

void Extensions::FastCopyBonesFrom(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source) {
    // No names are compared here, so both meshes must have been made with the same bones in the
    // same order.
    target.SetBones(source.bones());
    target.SetRootBone(source.rootBone());
}

void Extensions::AttachMeshes(const SkinnedMeshRenderer& source, const std::vector<Ref<Transform>>& holders,
                              const std::vector<std::string>& names,
                              const CharRenderersController& renderersController) {
    const BoneMap map = GetBoneMap(source);
    // Holders and names are paired by index and the surplus is ignored: with 3 holders and 2
    // names, the third holder is not touched.
    const size_t count = std::min(holders.size(), names.size());
    for (size_t i = 0; i < count; ++i) {
        Transform* holder = holders[i].get();
        if (!holder) continue;
        auto found = map.find(names[i]);
        if (found == map.end()) continue;
        holder->SetParent(found->second, false);
        if (const OverrideHandElementData* data = renderersController.GetOverrideData(names[i])) {
            holder->SetLocalPositionAndRotation(data->Position, Quaternion::Euler(data->Rotation));
            holder->SetLocalScale(data->Scale);
        } else {
            holder->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
            holder->SetLocalScale(Vector3::one * renderersController.ReplacedHandHoldersScale);
        }
    }
}

void Extensions::SetGlobalScale(Transform& transform, const Vector3& scale) {
    const Vector3 previous = transform.localScale();
    // With a local scale of one, the world scale shows what the parents alone contribute. Under a
    // parent scaled by 2, a wanted world scale of 1 gives a local scale of 1 / 2 = 0.5.
    transform.SetLocalScale(Vector3::one);
    const Vector3 world = transform.lossyScale();
    if (world.x == 0 || world.y == 0 || world.z == 0 || !std::isfinite(world.x) || !std::isfinite(world.y) ||
        !std::isfinite(world.z)) {
        transform.SetLocalScale(previous);
        return;
    }
    transform.SetLocalScale(Vector3(scale.x / world.x, scale.y / world.y, scale.z / world.z));
}

} // namespace Korvane
