/*
 * Combines the settings of the groups on a node and its ancestors. The three queries share one
 * upward walk and pass it a callback, which returns false to end the walk early. Nothing is
 * cached, so a changed group counts from the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Walks the enabled groups from `node` up, until one that ignores its parents.
template <class Fn>
void ForGroups(const Transform& node, Fn&& fn) {
    for (const Transform* t = &node; t; t = t->parent()) {
        std::vector<CanvasGroup*> groups;
        t->gameObject().GetComponents(groups);
        bool stop = false;
        for (CanvasGroup* group : groups) {
            if (!group->enabled()) continue;
            if (!fn(*group)) return;
            // Only noted here and acted on after the loop, so other enabled groups on the same
            // object still count.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

} // namespace

float CanvasGroup::EffectiveAlpha(const Transform& node) {
    float alpha = 1;
    ForGroups(node, [&alpha](CanvasGroup& group) {
        // Clamped per group, so an alpha of 2 on one group cannot offset 0.5 on another.
        alpha *= Mathf::Clamp01(group.alpha);
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsRaycasts(const Transform& node) {
    bool allows = true;
    ForGroups(node, [&allows](CanvasGroup& group) {
        // One refusal settles the answer, so returning false skips the remaining ancestors.
        if (!group.blocksRaycasts) allows = false;
        return allows;
    });
    return allows;
}

bool CanvasGroup::AllowsInteraction(const Transform& node) {
    bool allows = true;
    ForGroups(node, [&allows](CanvasGroup& group) {
        if (!group.interactable) allows = false;
        return allows;
    });
    return allows;
}

} // namespace engine
