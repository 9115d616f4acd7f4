#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

// Binds a mesh made for another skeleton to a source renderer's bones by bone name when
// it starts, and takes the source's root bone.
class MeshRendererAttach : public Component {
public:
    Ref<SkinnedMeshRenderer> _sourceRenderer;
    Ref<SkinnedMeshRenderer> _replaceRenderer;

    void Start() override;
};

} // namespace Korvane
