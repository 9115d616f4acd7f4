#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

namespace BuildingSystem {

// The world point that weapon aiming and the turret turn towards. One per scene: the
// first to wake wins, a later one destroys its own object. Where it sits is scene data;
// the look point moves it with the view.
class AimTarget final : public engine::Component {
public:
    static AimTarget* Instance() { return _instance.get(); }
    static engine::Transform* T() { return _t->get(); }
    // Its world position, refreshed each frame.
    static const engine::Vector3& Pos() { return _pos; }

    void Awake() override;
    void Update() override;

private:
    static inline engine::SingleInstance<AimTarget> _instance;
    static inline engine::Static<engine::Ref<engine::Transform>> _t;
    static inline engine::Static<engine::Vector3> _pos;
};

} // namespace BuildingSystem
