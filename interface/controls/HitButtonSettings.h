#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Static.h"

namespace Korvane {

// The hit button of the touch controls, as the tools that restyle it see it. The touch
// controls own the implementation; without one in the scene the calls are skipped.
class HitButtonSettings : public engine::Component {
public:
    static HitButtonSettings* GetInstanceWithCheck() { return _instance->get(); }

    // Hides the hit button's additional button.
    virtual void DisableAdditionalButton() = 0;

protected:
    static inline engine::Static<engine::Ref<HitButtonSettings>> _instance;
};

} // namespace Korvane
