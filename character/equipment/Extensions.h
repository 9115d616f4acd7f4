#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

class CharRenderersController;

// Every skin brings its own skeleton, so meshes made for another skeleton (outfits,
// weapon hands) are bound to the skin's bones by bone name.
class Extensions {
public:
    using BoneMap = std::unordered_map<std::string, Transform*>;

    // The source's bones by object name; a later bone of the same name replaces an
    // earlier one. Missing bones are left out.
    static BoneMap GetBoneMap(const SkinnedMeshRenderer& source);

    // The target gets a bone list of its own length in which each bone is the source's
    // bone of the same name (none where the source has no such bone). The root bone
    // stays as it is.
    static void CopyBonesFrom(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source);
    // The target takes the source's bone list and root bone as they are.
    static void FastCopyBonesFrom(SkinnedMeshRenderer& target, const SkinnedMeshRenderer& source);

    // Parents each holder to the source's bone named by `names` (same order) and gives it
    // the controller's override pose for that name, or zero pose and uniform scale
    // `ReplacedHandHoldersScale`. A holder whose bone is missing stays where it is.
    static void AttachMeshes(const SkinnedMeshRenderer& source, const std::vector<Ref<Transform>>& holders,
                             const std::vector<std::string>& names,
                             const CharRenderersController& renderersController);

    // Sets the local scale so that the world scale equals `scale`. Under a parent whose
    // world scale is zero on some axis no local scale can do that, and the scale is left
    // alone.
    static void SetGlobalScale(Transform& transform, const Vector3& scale);
};

} // namespace Korvane
