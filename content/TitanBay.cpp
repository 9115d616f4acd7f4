#include "content/TitanBay.h"

#include "content/Layers.h"
#include "content/Titans.h"

#include "actors/titans/TitanController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/time/TimersHelper.h"

#include <fmt/format.h>

namespace content {

using namespace engine;

void TitanBay::Start() {
    if (Korvane::TitanController* titan = _titan.get())
        _left = Subscription(titan->OnDeactivate(), titan->OnDeactivate().Add(this, [this] { SetDown(); }),
                             &titan->gameObject());
}

void TitanBay::ProcessExitZone() {
    AvailableZoneDetector::ProcessExitZone();
    StartRoutine(Grace());
}

Routine TitanBay::Grace() {
    co_await Korvane::TimersHelper::Wait1;
    if (ControlZonesCount() <= 0) ReturnToBay();
}

void TitanBay::SetDown() {
    Korvane::TitanController* titan = _titan.get();
    Rigidbody* body = titan ? titan->rigidbody() : nullptr;
    if (!body) return;
    // Leaving already stood it on ground within reach of its hover; this is for a titan left
    // in the air, which would otherwise stay parked up there. The ray starts a little over the
    // feet, which may already rest on the ground.
    const Vector3 at = body->position() + Vector3::up * 0.5f;
    RaycastHit hit;
    const float reach = at.y - (_lowestGround - 1);
    if (reach <= 0 || !Physics::Raycast(at, Vector3::down, hit, reach, titan->_groundLayers.value,
                                        QueryTriggerInteraction::Ignore))
        return ReturnToBay();
    body->SetPosition(hit.point);
    titan->transform().SetPosition(hit.point);
    if (!PadReachable()) ReturnToBay();
}

bool TitanBay::PadReachable() const {
    const Korvane::TitanController* titan = _titan.get();
    const Rigidbody* body = titan ? titan->rigidbody() : nullptr;
    if (!body) return true;
    // Where the player stands to board once the titan is back at full size. A loose prop in
    // the way can be pushed aside; a wall, a platform or a missing floor cannot.
    const Vector3 pad = body->position() + body->rotation() * TitansLayout::kBoardingPad;
    const int solid = titan->_groundLayers.value & ~LayerMask::Layer(kPropLayer).value;
    if (Physics::CheckBox(pad, Vector3(0.4f, 0.4f, 0.4f), body->rotation(), solid,
                          QueryTriggerInteraction::Ignore))
        return false;
    return Physics::Raycast(pad, Vector3::down, 1.5f, solid, QueryTriggerInteraction::Ignore);
}

void TitanBay::ReturnToBay() {
    Korvane::TitanController* titan = _titan.get();
    Rigidbody* body = titan ? titan->rigidbody() : nullptr;
    if (!body) return;
    const Vector3 from = body->position();
    // A ridden titan comes back at its ground hover, so its spring takes it from there.
    const Vector3 at = _place + Vector3::up * (titan->IsRidden() ? TitansLayout::kGroundHover : 0);
    body->SetPosition(at);
    body->SetRotation(_facing);
    if (!body->isKinematic()) {
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
    titan->transform().SetPositionAndRotation(at, _facing);
    Log::Info(fmt::format("TitanBay: '{}' went back to its bay from ({:.1f}, {:.1f}, {:.1f})",
                          titan->gameObject().name(), from.x, from.y, from.z));
}

} // namespace content
