/*
 * Pushes rigidbodies that enter trigger volumes. Trampoline acts once on entry and adds a change
 * along its up axis, so sideways motion is kept. PhysichPushTrigger keeps a list instead: enter
 * and exit maintain it, and FixedUpdate pushes each listed body.
 */
#include "world/traps/Trampoline.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "health/RagdollPart.h"

#include <algorithm>
#include <vector>

namespace Korvane {

namespace {
Task<> PushAfterStep(Ref<Rigidbody> body, Vector3 force) {
    co_await FixedStep{};
    if (body) body->SetVelocity(body->velocity() + force);
}
} // namespace

// The change must first cancel the incoming speed, then add the outgoing one. With a minimum of 5,
// coming in at -3 gives 5 + 3 = 8 and leaves at 5, while -8 gives 16 and leaves at 8.
float Trampoline::Bounce(float along, float minJumpVelocity) {
    if (along >= 0) return 0;
    return minJumpVelocity > -along ? minJumpVelocity - along : -2 * along;
}

void Trampoline::Awake() {
    _t = Ref<Transform>(&transform());
}

void Trampoline::OnTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    const Vector3 up = transform().up();
    const float along = Vector3::Dot(body->velocity(), up);
    if (along >= 0) return;
    const float change = Bounce(along, _minJumpVelocity);
    if (body->GetComponent<RagdollPart>()) {
        // The impulse is sized by the mass of the part that was hit, and every link gets the same
        // one: mass 2 and change 8 give 2 * 8 * 1.3 = 20.8.
        const Vector3 impulse = up * (body->mass() * change * kRagdollShare);
        std::vector<Rigidbody*> chain;
        body->GetComponentsInParent(chain);
        for (Rigidbody* link : chain)
            link->AddForce(impulse, ForceMode::Impulse);
    } else {
        body->SetVelocity(body->velocity() + up * change);
    }
    if (_bouncingPlayer) _bouncingPlayer->Play();
}

void Trampoline::PushRB(Rigidbody* body, const Vector3& force) {
    PushAfterStep(Ref<Rigidbody>(body), force).Forget(this);
}

void PhysichPushTrigger::Awake() {
    _t = Ref<Transform>(&transform());
}

void PhysichPushTrigger::OnTriggerEnter(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body || body->isKinematic()) return;
    // A body with several colliders can enter several times but must be listed once, or it would
    // be pushed more than once per step.
    for (const Ref<Rigidbody>& listed : _bodies)
        if (listed.get() == body) return;
    _bodies.emplace_back(body);
}

void PhysichPushTrigger::OnTriggerExit(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    if (!body) return;
    std::erase_if(_bodies, [body](const Ref<Rigidbody>& listed) { return listed.get() == body; });
}

void PhysichPushTrigger::FixedUpdate() {
    const Vector3 force = transform().rotation() * _force;
    // Going backwards lets a destroyed body be erased without skipping the next one.
    for (size_t i = _bodies.size(); i-- > 0;) {
        if (!_bodies[i]) {
            _bodies.erase(_bodies.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        _bodies[i]->AddForce(force, ForceMode::Acceleration);
    }
}

} // namespace Korvane
