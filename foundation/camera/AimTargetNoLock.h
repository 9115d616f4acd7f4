#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

// The world aim point without lock-on, read by the grab hand. One per scene: the first
// to wake wins, a later one destroys its own object.
class AimTargetNoLock final : public engine::Component {
public:
    static AimTargetNoLock* Instance() { return _instance.get(); }
    static engine::Transform* T() { return _t->get(); }
    // Its world position, refreshed each frame.
    static const engine::Vector3& Pos() { return _pos; }

    void Awake() override;
    void Update() override;

private:
    static inline engine::SingleInstance<AimTargetNoLock> _instance;
    static inline engine::Static<engine::Ref<engine::Transform>> _t;
    static inline engine::Static<engine::Vector3> _pos;
};
