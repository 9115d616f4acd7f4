/*
 * Slides its object with the Move action, using controls looked up once in Start, and converts an
 * input direction into a yaw relative to the camera.
 */
#include "world/building/BTS_Target.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "engine/render/Camera.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"

#include <cmath>

using namespace engine;

namespace Korvane::Building {

void BTS_Target::Start() {
    if (Camera* camera = Camera::main()) _camera = Ref<Transform>(&camera->transform());
    if (InputProvider::HasGameControls()) _controls = &InputProvider::GameControls();
}

void BTS_Target::Update() {
    // Controls missing at Start are not looked up again, so the cursor then stays where it is.
    if (isMovementLocked || !_controls || _controls->disposed()) return;
    const Vector2 move = _controls->Player().Move().ReadValue<Vector2>();
    MovementMagnitude = move.Magnitude();
    if (MovementMagnitude <= 0) return;
    Transform& t = transform();
    // Not normalised: a diagonal at full input is faster, as the stick reports it.
    t.SetPosition(t.position() + (t.forward() * move.y + t.right() * move.x) * (Time::deltaTime() * kSpeed));
}

float BTS_Target::GetCameraAngleToInput(float x, float y) const {
    const float yaw = _camera ? _camera->eulerAngles().y : 0;
    // With x as the first argument the angle is measured from forward: (0, 1) gives 0 and (1, 0)
    // gives 90 degrees. The sum is not wrapped, so 90 + 300 stays 390.
    return std::atan2(x, y) * Mathf::Rad2Deg + yaw;
}

} // namespace Korvane::Building
