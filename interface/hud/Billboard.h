#pragma once

#include "engine/async/Behaviour.h"

namespace engine {
class Camera;
class Canvas;
} // namespace engine

// Turns its object to face the main camera after each frame.
class Billboard : public engine::Behaviour {
public:
    void Start() override;
    void LateUpdate() override;

protected:
    engine::Ref<engine::Camera> _camera;
};

// A billboard for scenes whose main camera comes later: it looks for one every 3 frames.
class LateCameraBillboard : public Billboard {
public:
    void Start() override;
    void LateUpdate() override;

private:
    int _framesToLook = 0;
};

// Gives a world-space canvas the main camera when it starts.
class SetMainCameraForCanvas : public engine::Behaviour {
public:
    engine::Ref<engine::Canvas> _canvas;

    void Start() override;
};
