#pragma once

#include "character/equipment/RendererMap.h"
#include "engine/async/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

class CharRenderersController;

// An outfit part under a skin: meshes that replace a body slot or are shown with it,
// bound to the skin's skeleton by bone name, and rigid parts that follow a bone.
class BodySkin : public Behaviour {
public:
    std::vector<RendererMap> _replaceRenderers;
    std::vector<RendererMap> _additionalRenderers;
    // Each follows the skin's bone named like its current parent, without skinning.
    std::vector<Ref<Transform>> _notSkinnedElements;
    // Take the bone source's whole bone list (the outfit was made on the same skeleton);
    // off: bind bone by bone by name.
    bool _fastCopy = true;

    // Once enabled it waits one frame, then becomes the outfit of the renderer slots above it.
    void OnEnable() override;

    // Binds the meshes to the controller's bone source and puts them into their slots.
    // Parts destroyed since the outfit was last shown are skipped.
    void Show(CharRenderersController& controller);
    // Gives the slots back to the base meshes, disables the outfit's meshes and destroys
    // its rigid parts.
    void Hide();

    // Parents each element (keeping its local pose) to the source's bone named like the
    // element's current parent; an element whose bone the source lacks is deactivated.
    static void AttachNotSkinned(const SkinnedMeshRenderer& source,
                                 const std::vector<Ref<Transform>>& elements);

    SkinnedMeshRenderer* sourceRenderer() const { return _sourceRenderer.get(); }

private:
    Routine ShowNextFrame();
    void Bind(SkinnedMeshRenderer& renderer) const;

    Ref<SkinnedMeshRenderer> _sourceRenderer;
    Ref<CharRenderersController> _charRenderersController;
};

} // namespace Korvane
