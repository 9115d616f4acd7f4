#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

#include <functional>
#include <vector>

namespace engine {

// What a trajectory query needs from the world: is anything between `from` and `to`? On a hit
// it fills the point and the surface normal and returns true. The game hands in its physics
// line cast (with the layers it cares about); the predictor never sees a collider.
struct TrajectoryHit {
    Vector3 point;
    Vector3 normal;
};
using TrajectoryLinecast = std::function<bool(const Vector3& from, const Vector3& to, TrajectoryHit& hit)>;

struct TrajectorySettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Velocity lost per second in proportion to the velocity (a body's linear drag); 0 = none.
    float drag = 0.0f;
    float timeStep = 0.02f;
    // The path ends after this many steps when nothing was hit.
    int maxSteps = 250;
    // After a hit, continue with the velocity reflected off the surface and scaled by
    // `bounciness`, at most this many times; each bounce starts a new path.
    int maxBounces = 0;
    float bounciness = 0.5f;
};

struct TrajectoryStep {
    Vector3 position;
    Vector3 velocity;
    float time = 0; // since the launch of this path
};

struct TrajectoryPath {
    // The launch point first; then one position per time step; the hit point last when the
    // path ends on a hit.
    std::vector<TrajectoryStep> steps;
    bool hit = false;
    TrajectoryHit hitInfo;
};

// Ballistic flight from `origin` with `velocity`: the positions are the exact solution of
// motion under constant gravity with linear drag, taken every time step, so the path does not
// drift from the real parabola however long the step. Each step's chord is checked with
// `linecast` (when given) and the path ends at the first hit.
TrajectoryPath PredictTrajectory(const Vector3& origin, const Vector3& velocity,
                                 const TrajectorySettings& settings, const TrajectoryLinecast& linecast = {});

// Paths for a launch, with bounces when the settings ask for them (one path per flight).
void PredictTrajectory(const Vector3& origin, const Vector3& velocity, const TrajectorySettings& settings,
                       const TrajectoryLinecast& linecast, std::vector<TrajectoryPath>& paths);

// The aim line's source: predicts the flight of a throw from its object's position (or a set
// launch point) with a launch velocity that the thrower sets, on request or every frame.
// Holds its paths until the next prediction or Clear.
class TrajectoryPredictor : public Component {
public:
    TrajectorySettings settings;
    TrajectoryLinecast linecast;
    // World-space launch velocity.
    Vector3 launchVelocity;
    // Predict in every Update (otherwise only when Predict is called).
    bool predictEveryFrame = false;

    // Launch from this point instead of the object's position (until ClearLaunchPoint).
    void SetLaunchPoint(const Vector3& point) {
        _launchPoint = point;
        _hasLaunchPoint = true;
    }
    void ClearLaunchPoint() { _hasLaunchPoint = false; }
    Vector3 launchPoint() const;

    void Predict();
    void Clear() { _paths.clear(); }
    bool HasPaths() const { return !_paths.empty(); }
    const std::vector<TrajectoryPath>& paths() const { return _paths; }
    // The last step of the last path (the landing point when it hit); the launch point when
    // nothing was predicted.
    Vector3 endPoint() const;

    void Update() override;

private:
    std::vector<TrajectoryPath> _paths;
    Vector3 _launchPoint;
    bool _hasLaunchPoint = false;
};

} // namespace engine
