#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

// Puts meshes made on the same skeleton as a source renderer onto that renderer's bones
// when it starts, and hangs rigid parts on the bones named like their parents.
class BonesCloneSimple : public Component {
public:
    Ref<SkinnedMeshRenderer> _sourceRenderer;
    std::vector<Ref<SkinnedMeshRenderer>> _replaceRenderers;
    std::vector<Ref<SkinnedMeshRenderer>> _additionalRenderers;
    std::vector<Ref<Transform>> _notSkinnedElements;

    void Start() override;
};

} // namespace Korvane
