/*
 * Makes a replacement mesh follow the source renderer's skeleton, in one pass at start with
 * nothing updated afterwards.
 */
#include "character/equipment/MeshRendererAttach.h"

#include "character/equipment/Extensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>

namespace Korvane {

void MeshRendererAttach::Start() {
    SkinnedMeshRenderer* source = _sourceRenderer.get();
    SkinnedMeshRenderer* target = _replaceRenderer.get();
    // Both renderers must be set by then; if either is missing, the target keeps its own bones and
    // root bone.
    if (!source || !target) {
        Log::Warning(fmt::format("{}: MeshRendererAttach needs a source and a mesh to bind; nothing is bound",
                                 gameObject().name()));
        return;
    }
    Extensions::CopyBonesFrom(*target, *source);
    target->SetRootBone(source->rootBone());
}

} // namespace Korvane
