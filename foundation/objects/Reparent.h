#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

// Moves this object under another parent, keeping its world pose (scene events).
class Reparent final : public engine::Component {
public:
    engine::Ref<engine::Transform> _targetParent;

    void Apply() { transform().SetParent(_targetParent.get(), true); }
};
