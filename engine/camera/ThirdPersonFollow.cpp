/*
 * Builds the over-the-shoulder rig from the target outward: damped root, shoulder, hand, then the
 * camera behind the hand. Only the root and the distance carry over between frames; the target's
 * rotation applies at once. Obstacles first shorten the arm, then the distance, since the second
 * cast starts from the hand the first one left. A final step lifts the camera out of the target's
 * body.
 */
#include "engine/camera/ThirdPersonFollow.h"

#include "engine/camera/Damper.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Mathf.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"

#include <cmath>

namespace engine {
namespace {
Static<ThirdPersonFollow::ObstacleQuery> defaultQuery;
}

void ThirdPersonFollow::SetDefaultObstacleQuery(ObstacleQuery query) {
    defaultQuery = std::move(query);
}
const ThirdPersonFollow::ObstacleQuery& ThirdPersonFollow::defaultObstacleQuery() {
    return defaultQuery.get();
}

void ThirdPersonFollow::MutateCameraState(CameraState& state, float deltaTime) {
    Transform* target = followTarget();
    if (!target) return;
    Vector3 position = target->position();
    Quaternion rotation = target->rotation();
    if (deltaTime < 0) {
        _damped = position;
        // Marks that there is no previous distance to damp from.
        _distance = -1;
    } else {
        // Damping times are per target axis, so the gap is turned into the target's axes and the
        // step back again.
        Vector3 localGap = Quaternion::Inverse(rotation) * (position - _damped);
        _damped += rotation * Damper::Damp(localGap, damping, deltaTime);
    }
    _root = _damped;

    float side = Mathf::Clamp01(cameraSide);
    // With an offset x of 0.5, a side of 0.75 gives 0.25 and a side of 0.5 gives the centre.
    Vector3 shoulder =
        _root + rotation * Vector3(Mathf::LerpUnclamped(-shoulderOffset.x, shoulderOffset.x, side),
                                   shoulderOffset.y, shoulderOffset.z);
    _hand = shoulder + rotation * Vector3(0, verticalArmLength, 0);

    const ObstacleQuery& query = obstacleQuery ? obstacleQuery : defaultQuery.get();
    bool avoid = avoidObstacles.enabled && query;
    float radius = Mathf::Max(0.001f, avoidObstacles.cameraRadius);
    if (avoid) {
        // The arm itself may pass through a wall beside the target.
        Vector3 arm = _hand - _root;
        float length = arm.Magnitude();
        float hit = 0;
        // An arm of almost no length has no direction to cast along, so the hand stays put.
        if (length > 1e-4f && query(_root, arm / length, length, radius, avoidObstacles.collisionFilter,
                                    avoidObstacles.ignoreTag, hit))
            _hand = _root + arm / length * Mathf::Max(0.0f, hit);
    }
    Vector3 back = rotation * Vector3::back;
    float wanted = Mathf::Max(0.0f, cameraDistance);
    if (avoid) {
        float hit = 0;
        if (query(_hand, back, wanted, radius, avoidObstacles.collisionFilter, avoidObstacles.ignoreTag, hit))
            wanted = Mathf::Clamp(hit, 0.0f, wanted);
    }
    if (_distance < 0 || deltaTime < 0) {
        _distance = wanted;
    } else {
        float gap = wanted - _distance;
        // A negative gap pulls the camera in; the default time of 0 does so within the frame,
        // before it can show the inside of a wall.
        float time = gap < 0 ? avoidObstacles.dampingIntoCollision : avoidObstacles.dampingFromCollision;
        // Without avoidance the time is 0, so a changed cameraDistance applies at once.
        _distance += Damper::Damp(gap, avoid ? time : 0.0f, deltaTime);
    }
    Vector3 camera = _hand + back * _distance;
    const float minimum = avoidObstacles.minimumDistance;
    if (avoid && minimum > 0) {
        // The body hangs below its follow point: keep out of a column of that radius under
        // it (and the dome over it) by going up, the one way a wall behind leaves open.
        // Around where the target is now, not where the damped rig has got to.
        Vector3 offset = camera - position;
        Vector3 flat(offset.x, 0, offset.z);
        float flatSqr = flat.SqrMagnitude();
        if (flatSqr < minimum * minimum) {
            // Height of the dome at this horizontal distance: a minimum of 0.5 with 0.3 sideways
            // gives 0.4. A camera already above that is left alone.
            float over = std::sqrt(minimum * minimum - flatSqr);
            if (offset.y < over) camera = position + flat + Vector3::up * over;
        }
    }
    state.rawPosition = camera;
    state.rawOrientation = rotation;
}

} // namespace engine
