#pragma once

#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

// Keeps a virtual camera's object on this object, after everything else moved.
class VirtualCameraPlacer final : public engine::Component {
public:
    engine::Ref<engine::VirtualCameraBase> _camera;

    void LateUpdate() override {
        if (engine::VirtualCameraBase* camera = _camera.get())
            camera->transform().SetPosition(transform().position());
    }
};
