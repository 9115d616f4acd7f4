#pragma once

#include "engine/camera/InputAxisController.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Keeps the camera input-axis controllers of the character's and the titan's cameras.
class PC_Controls : public engine::Component {
public:
    engine::Ref<engine::GameObject> _virtualCamera;
    engine::Ref<engine::GameObject> _virtualCameraTitan;

    engine::InputAxisController* pov() const { return _pov.get(); }
    engine::InputAxisController* povTitan() const { return _povTitan.get(); }

    void Start() override;

private:
    engine::Ref<engine::InputAxisController> _pov;
    engine::Ref<engine::InputAxisController> _povTitan;
};
