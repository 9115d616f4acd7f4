#pragma once

#include "character/inventory/AbstractItem.h"
#include "character/inventory/ItemWearers.h"
#include "engine/core/GameObject.h"

namespace Korvane {

// A character skin: an item template that the character instantiates under its skin holder
// and removes again on the next skin change. Its visible body is split into the renderer
// slots of its CharRenderersController; outfits and armour hang below it.
class Skin : public AbstractItem, public ISkinItem {
public:
    // The hip bone's object: the ragdoll takes it out of the skin's hierarchy while the
    // body lies, so it is removed on its own.
    Ref<GameObject> _hips;

    // Deselects the record, then removes the hips and the skin's own object.
    virtual void DisableSkin();
};

} // namespace Korvane
