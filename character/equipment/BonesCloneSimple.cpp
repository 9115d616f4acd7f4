/*
 * Rebinds two lists of skinned meshes to one source renderer's skeleton at start and hands the
 * rigid parts to BodySkin; without a source it only logs a warning.
 */
#include "character/equipment/BonesCloneSimple.h"

#include "character/equipment/BodySkin.h"
#include "character/equipment/Extensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>

namespace Korvane {

void BonesCloneSimple::Start() {
    const SkinnedMeshRenderer* source = _sourceRenderer.get();
    if (!source) {
        Log::Warning(fmt::format("{}: BonesCloneSimple has no source renderer; nothing is bound",
                                 gameObject().name()));
        return;
    }
    for (const auto& list : {&_replaceRenderers, &_additionalRenderers}) {
        // The bone list is taken by position, not by name, so a mesh whose bone order differs from
        // the source's would deform wrongly.
        for (const Ref<SkinnedMeshRenderer>& renderer : *list)
            if (renderer) Extensions::FastCopyBonesFrom(*renderer, *source);
    }
    if (!_notSkinnedElements.empty()) BodySkin::AttachNotSkinned(*source, _notSkinnedElements);
}

} // namespace Korvane
