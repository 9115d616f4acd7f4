/*
 * Eases a focus value between 0 and 1 and places the crosshair halves from it.
 */
#include "world/turret/TurretAim.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void TurretAim::Update() {
    // Each frame covers a share of the remaining distance, 0.2 of it for a 0.1 s frame. The clamp
    // keeps a frame longer than 0.5 s from overshooting.
    _focus += ((_isAimed ? 1.0f : 0.0f) - _focus) * Mathf::Clamp01(kFocusSpeed * Time::deltaTime());
    if (_left) _left->SetLocalPosition(Vector3(_focus * 40 - 70, 0, 0));
    if (_right) _right->SetLocalPosition(Vector3(70 - _focus * 40, 0, 0));
}
