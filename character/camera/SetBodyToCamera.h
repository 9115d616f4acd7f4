#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Tells the look point which body's facing its lock angle refers to: when enabled, and
// each time its signal fires (the last one to claim the body wins).
class SetBodyToCamera : public Component {
public:
    bool _setOnEnable = true;
    float _lockAngle = 110;
    // An IActivatable whose activation claims the body again, or none.
    Ref<Object> ActivateWith;

    void Set();

    void OnEnable() override;
    void OnDisable() override;

private:
    Subscription _onActivate;
};

} // namespace Korvane
