#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <vector>

// Lets parts survive their holder: when the object is destroyed, each target is taken
// out from under its parent and activated.
class DetachOnDestroy final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> _targets;

    void OnDestroy() override {
        for (const engine::Ref<engine::Transform>& entry : _targets) {
            engine::Transform* target = entry.get();
            if (!target) continue;
            target->SetParent(nullptr);
            target->gameObject().SetActive(true);
        }
    }
};
