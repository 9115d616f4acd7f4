/*
 * Moves this object each frame by the Move input, turned by the main camera's rotation; it stays
 * put if Start found no main camera.
 */
#include "foundation/camera/FlyingCamera.h"

#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/input/InputAction.h"
#include "engine/render/Camera.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"

void FlyingCamera::Awake() {
    _t = &transform();
    Korvane::InputProvider::GameControls();
}

void FlyingCamera::Start() {
    if (engine::Camera* main = engine::Camera::main()) cam = &main->transform();
}

void FlyingCamera::Update() {
    engine::Transform* t = _t.get();
    engine::Transform* view = cam.get();
    if (!t || !view) return;
    auto move = Korvane::InputProvider::GameControls().Player().Move().ReadValue<engine::Vector2>();
    // Input (0, 1) becomes (0, 0, 1), which the view's rotation turns before it is applied in this
    // object's own space.
    t->Translate(view->rotation() * engine::Vector3(move.x, 0, move.y), engine::Space::Self);
}
