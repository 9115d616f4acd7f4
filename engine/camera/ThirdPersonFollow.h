#pragma once

#include "engine/camera/CameraStage.h"

#include <functional>
#include <string>

namespace engine {

// Body stage of an over-the-shoulder camera. From the follow target (root) the rig
// goes to the shoulder (shoulderOffset in the target's axes, its x mirrored between
// cameraSide 0 = left shoulder and 1 = right), up the vertical arm, then
// cameraDistance back along the target's forward axis. The camera takes the target's
// rotation. Damping (seconds per axis, target-local) lets the rig lag behind the
// target. With obstacle avoidance the arm and the distance are pulled in where a
// sphere cast hits something; the cast comes from a query function, so the stage
// works without physics (the physics layer installs the default query).
class ThirdPersonFollow : public CameraStage {
public:
    // Sphere cast: true with the distance the sphere travelled before the first hit.
    using ObstacleQuery =
        std::function<bool(const Vector3& origin, const Vector3& direction, float maxDistance, float radius,
                           int layerMask, const std::string& ignoreTag, float& hitDistance)>;
    static void SetDefaultObstacleQuery(ObstacleQuery query);
    static const ObstacleQuery& defaultObstacleQuery();

    struct ObstacleSettings {
        bool enabled = false;
        int collisionFilter = -1;
        std::string ignoreTag;
        float cameraRadius = 0.2f;
        float dampingIntoCollision = 0;
        float dampingFromCollision = 2;
        // The body under the follow target: where the pull-in (against a wall right behind)
        // would bring the camera within this distance of the vertical line through the
        // target, at or below it, the camera rises over the target instead, so it never
        // ends up inside the body it follows.
        float minimumDistance = 0;
    };

    Vector3 damping{0.1f, 0.5f, 0.3f};
    Vector3 shoulderOffset{0.5f, -0.4f, 0.0f};
    float verticalArmLength = 0.4f;
    float cameraSide = 1.0f;
    float cameraDistance = 2.0f;
    ObstacleSettings avoidObstacles;
    // This camera's own query (none: the default one).
    ObstacleQuery obstacleQuery;

    CameraStageKind stage() const override { return CameraStageKind::Body; }
    void MutateCameraState(CameraState& state, float deltaTime) override;

    // The rig as last computed.
    const Vector3& root() const { return _root; }
    const Vector3& hand() const { return _hand; }
    float currentDistance() const { return _distance; }

private:
    Vector3 _damped;
    Vector3 _root;
    Vector3 _hand;
    float _distance = -1;
};

} // namespace engine
