#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"

namespace engine {
class Transform;
}

namespace Korvane::Building {

// The point the build preview follows. The last one to wake publishes its transform; its
// position is copied each frame.
class BTS_Aim final : public engine::Component {
public:
    static engine::Transform* T() { return _t->get(); }
    static const engine::Vector3& Pos() { return _pos; }

    void Awake() override;
    void Update() override;

private:
    static inline engine::Static<engine::Ref<engine::Transform>> _t;
    static inline engine::Static<engine::Vector3> _pos;
};

} // namespace Korvane::Building
