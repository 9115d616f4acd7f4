#pragma once

#include "engine/core/Component.h"

namespace engine {

class Transform;

// Settings for a whole subtree: its alpha multiplies every graphic below, and it can
// make the subtree non-interactable or transparent to pointers. Groups multiply down
// the hierarchy unless one ignores its parents.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined effect of the groups above `node` (itself included); disabled
    // groups count for nothing.
    static float EffectiveAlpha(const Transform& node);
    static bool AllowsRaycasts(const Transform& node);
    static bool AllowsInteraction(const Transform& node);
};

} // namespace engine
