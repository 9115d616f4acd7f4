#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <functional>
#include <vector>

// Things stuck to an object (sticky explosives) add themselves here so they fall off
// instead of dying with it.
class DetachChildrenOnDestroy final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> _detachChildren;
    // Raised first when the object is destroyed.
    std::function<void()> CustomOnDestroy = [] {};

    void OnDestroy() override {
        if (CustomOnDestroy) CustomOnDestroy();
        for (const engine::Ref<engine::Transform>& entry : _detachChildren)
            if (engine::Transform* child = entry.get()) child->SetParent(nullptr, true);
        _detachChildren.clear();
    }
};
