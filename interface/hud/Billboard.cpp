/*
 * Looks up the main camera once at start and, from then on, turns the object or feeds the canvas
 * with that stored reference.
 */
#include "interface/hud/Billboard.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

using namespace engine;

void Billboard::Start() {
    _camera = Ref<Camera>(Camera::main());
}

void Billboard::LateUpdate() {
    if (Camera* camera = _camera.get()) transform().LookAt(camera->transform().position());
}

void LateCameraBillboard::Start() {
    Billboard::Start();
}

void LateCameraBillboard::LateUpdate() {
    if (!_camera) {
        // Without a camera, calls one and two return here; the third resets the counter and
        // searches.
        if (++_framesToLook < 3) return;
        _framesToLook = 0;
        _camera = Ref<Camera>(Camera::main());
        if (!_camera) return;
    }
    Billboard::LateUpdate();
}

void SetMainCameraForCanvas::Start() {
    if (_canvas) _canvas->worldCamera = Ref<Camera>(Camera::main());
}
