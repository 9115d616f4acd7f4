/*
 * Steers an object along a planned path by accelerating a horizontal velocity toward the next
 * corner. SetDestination stores the target and plans; after that Step does the work, called from
 * FixedUpdate when there is a dynamic body and from Update otherwise. Each step replans if needed,
 * passes corners already reached, checks for arrival, and then moves the body or the transform.
 * The path, the next corner's index and the velocity carry over between steps.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kArrive = 0.05f;     // the end counts as reached this close (or at stoppingDistance)
constexpr float kCornerReach = 0.1f; // a corner is passed this close

Vector3 Flat(const Vector3& v) {
    return Vector3(v.x, 0.0f, v.z);
}

float FlatDistance(const Vector3& a, const Vector3& b) {
    return Flat(b - a).Magnitude();
}

} // namespace

// Looked up anew on each call, so an agent changes between body and transform movement as soon as
// its body is disabled or made kinematic.
Rigidbody* NavAgent::DynamicBody() const {
    Rigidbody* body = GetComponent<Rigidbody>();
    return body && body->enabled() && !body->isKinematic() ? body : nullptr;
}

Vector3 NavAgent::Position() const {
    return transform().position();
}

bool NavAgent::SetDestination(const Vector3& target) {
    _destination = target;
    _wantsPath = true;
    _reachedEnd = false;
    // While inactive, true means only that the target was stored; no path has been looked for.
    if (!isActiveAndEnabled()) return true;
    Plan();
    return hasPath();
}

void NavAgent::Plan() {
    NavigationSystem& nav = NavigationSystem::Get();
    NavMesh& mesh = nav.mesh();
    // Step compares this with the current version and replans when the mesh has changed.
    _meshVersion = nav.version();
    _sincePlan = 0;
    _path = mesh.CalculatePath(Position(), _destination);
    // Corner 0 is taken as the starting place, so the walk heads for corner 1; a path of one
    // corner has only that to head for.
    _next = _path.corners.size() > 1 ? 1 : 0;
}

float NavAgent::remainingDistance() const {
    if (!hasPath() || _path.corners.empty()) return 0.0f;
    size_t next = std::min(_next, _path.corners.size() - 1);
    // Measured flat, so that the agent's height above the surface does not keep the distance from
    // reaching zero. With 3 m to the next corner and legs of 4 and 5 m after it, the result is 12.
    float total = FlatDistance(Position(), _path.corners[next]);
    for (size_t i = next + 1; i < _path.corners.size(); ++i)
        total += Vector3::Distance(_path.corners[i - 1], _path.corners[i]);
    return total;
}

void NavAgent::ResetPath() {
    _path = NavPath();
    _next = 0;
    // Without this, the next Step would plan to the old destination again.
    _wantsPath = false;
    _reachedEnd = false;
    _velocity = Vector3::zero;
}

bool NavAgent::Warp(const Vector3& position) {
    ResetPath();
    Vector3 target = position;
    bool onMesh = NavigationSystem::Get().mesh().NearestPoint(position, target);
    if (onMesh) target.y += baseOffset;
    if (Rigidbody* body = DynamicBody()) {
        body->SetPosition(target);
        Vector3 v = body->velocity();
        body->SetVelocity(Vector3(0.0f, v.y, 0.0f));
    } else {
        transform().SetPosition(target);
    }
    return onMesh;
}

bool NavAgent::isOnNavMesh() const {
    Vector3 onMesh;
    return NavigationSystem::Get().mesh().NearestPoint(Position(), onMesh);
}

bool NavAgent::RandomReachablePoint(const Vector3& center, float radius, Vector3& point) {
    return NavigationSystem::Get().RandomReachablePoint(center, radius, point);
}

void NavAgent::OnEnable() {
    if (_wantsPath && !hasPath()) Plan();
}

void NavAgent::OnDisable() {
    _velocity = Vector3::zero;
}

void NavAgent::Update() {
    if (DynamicBody()) return;
    Step(Time::deltaTime(), nullptr);
}

void NavAgent::FixedUpdate() {
    if (Rigidbody* body = DynamicBody()) Step(Time::fixedDeltaTime(), body);
}

void NavAgent::Step(float dt, Rigidbody* body) {
    // Skips paused frames, and a NaN too, since the comparison is then false.
    if (!(dt > 0.0f)) return;
    if (_wantsPath) {
        _sincePlan += dt;
        bool stale = NavigationSystem::Get().version() != _meshVersion;
        // A changed mesh or a lacking path replans at once. The timed replans end on arrival, and
        // a repathInterval of zero or less turns them off.
        if (stale || !hasPath() || (!_reachedEnd && repathInterval > 0.0f && _sincePlan >= repathInterval))
            Plan();
    }
    if (!hasPath() || _path.corners.empty()) {
        _velocity = Vector3::zero;
        return;
    }

    Vector3 position = Position();
    const size_t last = _path.corners.size() - 1;
    // Can pass several close corners in one step, but never the last, whose arrival is judged by
    // the arrive radius below.
    while (_next < last && FlatDistance(position, _path.corners[_next]) < kCornerReach)
        ++_next;
    float remaining = remainingDistance();
    float arrive = std::max(stoppingDistance, kArrive);

    Vector3 desired;
    if (!_reachedEnd && remaining <= arrive) {
        // Set before the event so that it fires once per destination. The return after it means a
        // handler can set a new destination without the rest of this step overwriting it.
        _reachedEnd = true;
        _velocity = Vector3::zero;
        if (body) {
            Vector3 v = body->velocity();
            body->SetVelocity(Vector3(0.0f, v.y, 0.0f));
        }
        onReachedEnd.Invoke(*this);
        return;
    }
    // Skipped once arrived or stopped; the velocity then still changes by at most acceleration *
    // dt, so a stopped agent slows down rather than halting dead.
    if (!_reachedEnd && !_stopped && speed > 0.0f) {
        float wanted = speed;
        // Brake to stop a little inside the arrive radius, not on its edge: a body that loses
        // speed to friction still carries enough to cross into it.
        float brake = std::max(remaining - arrive + kArrive, 0.0f);
        // The highest speed that can still be braked to zero over the distance, from v² = 2ad.
        // With acceleration 8, stoppingDistance 0 and 0.25 m remaining, that is 2 m/s.
        if (autoBraking) wanted = std::min(wanted, std::sqrt(2.0f * acceleration * brake));
        desired = Flat(_path.corners[_next] - position).Normalized() * wanted;
    }
    _velocity = Vector3::MoveTowards(_velocity, desired, acceleration * dt);
    // Never run past the end in one step.
    if (_next == last) {
        float stepLength = _velocity.Magnitude() * dt;
        // At 3.5 m/s and a dt of 0.1 the step would be 0.35 m; with 0.2 m remaining the velocity
        // is scaled down to 2 m/s.
        if (stepLength > remaining && stepLength > 0.0f) _velocity *= remaining / stepLength;
    }

    if (body) {
        Vector3 v = body->velocity();
        body->SetVelocity(Vector3(_velocity.x, v.y, _velocity.z));
    } else {
        Vector3 next = position + _velocity * dt;
        float height;
        // Off the mesh there is no height to take, so the present one is kept.
        if (NavigationSystem::Get().mesh().HeightAt(next, height)) next.y = height + baseOffset;
        transform().SetPosition(next);
    }

    // Below 0.1 m/s the facing is left alone, as the direction of so small a velocity means
    // little.
    if (updateRotation && _velocity.SqrMagnitude() > 0.01f) {
        // With x first, yaw is 0 along +z and 90 along +x.
        float yaw = std::atan2(_velocity.x, _velocity.z) * Mathf::Rad2Deg;
        Vector3 euler = transform().eulerAngles();
        float turned = Mathf::MoveTowardsAngle(euler.y, yaw, angularSpeed * dt);
        Quaternion rotation = Quaternion::Euler(euler.x, turned, euler.z);
        if (body) {
            body->MoveRotation(rotation);
        } else {
            transform().SetRotation(rotation);
        }
    }
}

} // namespace engine
