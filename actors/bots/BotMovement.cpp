/*
 * Gives the navigation agent its destinations and reads them back for arrival checks and hand
 * steering. The agent's destination is the one shared goal, so MoveBodyManually heads for whatever
 * point was set last. Without an agent the setters do nothing and the bot's own position stands in
 * as the destination.
 */
#include "actors/bots/BotMovement.h"

#include "actors/bots/AttentionPoints.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace Korvane::Bots {

void BotMovement::Awake() {
    _pathAgent = Ref<NavAgent>(GetComponent<NavAgent>());
}

void BotMovement::Start() {
    MoveToRandomPoint();
    MoveDirection = transform().forward();
}

void BotMovement::MoveToRandomPoint() {
    NavAgent* agent = _pathAgent.get();
    // A disabled agent gets no new destination, so its last one stays in force.
    if (!agent || !agent->enabled()) return;
    if (Transform* point = AttentionPoints::GetRandom()) {
        agent->SetDestination(point->position());
    } else {
        StandStill();
    }
}

void BotMovement::MoveTo(const Transform& target) {
    if (NavAgent* agent = _pathAgent.get()) agent->SetDestination(target.position());
}

void BotMovement::StandStill() {
    if (NavAgent* agent = _pathAgent.get()) agent->SetDestination(transform().position());
}

Vector3 BotMovement::Destination() const {
    NavAgent* agent = _pathAgent.get();
    return agent ? agent->destination() : transform().position();
}

bool BotMovement::IsDestinationReached() const {
    const Vector3 d = transform().position() - Destination();
    // The three axis distances are summed, which is stricter than a straight line: an offset of
    // 0.3 on x and 0.2 on z sums to 0.5 and is not reached, though the direct distance is about
    // 0.36.
    return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) <= kReachedRange;
}

void BotMovement::ActivateNavigation() {
    if (NavAgent* agent = _pathAgent.get(); agent && !agent->enabled()) agent->SetEnabled(true);
}

void BotMovement::DeactivateNavigation() {
    if (NavAgent* agent = _pathAgent.get(); agent && agent->enabled()) agent->SetEnabled(false);
}

bool BotMovement::IsNavigationActive() const {
    NavAgent* agent = _pathAgent.get();
    return agent && agent->enabled();
}

void BotMovement::SetSpeed(float speed) {
    if (NavAgent* agent = _pathAgent.get()) agent->speed = speed;
}

void BotMovement::MoveBodyManually(float speed) {
    Rigidbody* body = _mainBody.get();
    if (!body || body->isKinematic()) return;
    const Vector3 destination = Destination();
    const Vector3 dir = (destination - body->position()).Normalized();
    const Vector3 v = body->velocity();
    // Closes a tenth of the gap to the wanted velocity on each call. From rest, with a speed of
    // 300 and the 0.01 multiplier, the goal is 3 and the first call gives 0.3.
    body->SetVelocity(v + (dir * speed * _manualMoveSpeedMultiplier - v) * 0.1f);

    Vector3 flat = destination - transform().position();
    const bool tiny = flat.Magnitude() <= 1e-5f;
    flat.y = 0;
    const Vector3 look = tiny ? Vector3::zero : flat.Normalized();
    // The clamp keeps the blend from passing the target rotation; a turn speed of 5 and a 0.02 s
    // step give 0.1.
    const float t = std::clamp(_rotationSpeed * Time::fixedDeltaTime(), 0.0f, 1.0f);
    body->MoveRotation(Quaternion::Lerp(body->rotation(), Quaternion::LookRotation(look, Vector3::up), t));
}

void BotMovement::Warp(const Vector3& position) {
    if (NavAgent* agent = _pathAgent.get()) agent->Warp(position);
}

void BotMovement::Jump() {
    if (_isJumped) return;
    // Set before the event, so a handler that calls Jump again returns at once. No method here
    // clears the flag.
    _isJumped = true;
    OnJump.Invoke();
}

void BotMovement::ReverseDirection() {
    switch (Random::Range(0, 3)) {
    case 0:
        MoveDirection = transform().right();
        break;
    case 1:
        MoveDirection = -transform().right();
        break;
    default:
        MoveDirection = -transform().forward();
        break;
    }
}

} // namespace Korvane::Bots
