#include "interface/controls/JoystickCamera.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// One axis: the motion since the last frame, or a fade toward rest. Rounding is half to
// even (the default rounding mode), so a handle resting on .5 does not flicker.
void Axis(float handle, float& pointer, float& output) {
    const float dt = Time::deltaTime();
    if (std::nearbyint(handle) != std::nearbyint(pointer)) {
        output = dt * (handle - pointer) * 75;
        pointer = handle;
    } else {
        output -= output * std::min(1.0f, dt * 25);
    }
}

} // namespace

void JoystickCamera::Update() {
    if (_isLocked) {
        _posX = _posY = 0;
        return;
    }
    Transform* handle = _handle.get();
    if (!handle) return;
    const Vector3 at = handle->position();
    Axis(at.x, _pointer.x, _posX);
    Axis(at.y, _pointer.y, _posY);
}

void JoystickCamera::OnPointerDown(PointerEventData& data) {
    if (Transform* handle = _handle.get()) {
        handle->SetPosition(Vector3(data.position.x, data.position.y, 0));
        _pointer = data.position;
    }
}

void JoystickCamera::OnDrag(PointerEventData& data) {
    if (Transform* handle = _handle.get()) handle->SetPosition(Vector3(data.position.x, data.position.y, 0));
}
