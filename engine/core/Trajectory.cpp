/*
 * Predicts ballistic flight as lists of timed positions and velocities. Flight gives the
 * closed-form state at a time; the single-path PredictTrajectory samples it step by step, tests
 * each chord with the line cast and stops at the first hit. The bouncing overload calls it once
 * per flight, feeding the reflected velocity and hit point of one path into the next.
 * TrajectoryPredictor runs that overload on its own settings and keeps the result for endPoint.
 */
#include "engine/core/Trajectory.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Position and velocity at time t after launch. With drag k: v(t) = g/k + (v0 - g/k) e^(-kt).
void Flight(const Vector3& origin, const Vector3& v0, const Vector3& g, float k, float t, Vector3& position,
            Vector3& velocity) {
    // The drag formula divides by k, so tiny drag takes the plain parabola; a negative k lands
    // here too and counts as no drag.
    if (k <= 1e-6f) {
        position = origin + v0 * t + g * (0.5f * t * t);
        velocity = v0 + g * t;
        return;
    }
    Vector3 terminal = g / k;
    float decay = std::exp(-k * t);
    // This is the integral of the velocity: with no gravity, k = 1 and v0 = 10, one second covers
    // 10 * (1 - 0.368) = 6.32 units, not 10.
    position = origin + terminal * t + (v0 - terminal) * ((1.0f - decay) / k);
    velocity = terminal + (v0 - terminal) * decay;
}

} // namespace

TrajectoryPath PredictTrajectory(const Vector3& origin, const Vector3& velocity,
                                 const TrajectorySettings& settings, const TrajectoryLinecast& linecast) {
    TrajectoryPath path;
    float dt = settings.timeStep > 0.0f ? settings.timeStep : 0.02f;
    // A negative maxSteps becomes 0, which still yields a path holding the launch point.
    int steps = std::max(settings.maxSteps, 0);
    path.steps.reserve(static_cast<size_t>(steps) + 1);
    path.steps.push_back({origin, velocity, 0.0f});
    for (int i = 1; i <= steps; ++i) {
        // Multiplying the index instead of adding dt each turn keeps rounding errors from piling
        // up over a long path.
        float t = dt * static_cast<float>(i);
        TrajectoryStep step;
        step.time = t;
        Flight(origin, velocity, settings.gravity, settings.drag, t, step.position, step.velocity);
        // This reference points into the vector, so it must not be used after the push_back calls
        // below.
        const Vector3& previous = path.steps.back().position;
        TrajectoryHit hit;
        if (linecast && linecast(previous, step.position, hit)) {
            // Time at the hit, from how far along the chord it lies.
            Vector3 chord = step.position - previous;
            float sqr = chord.SqrMagnitude();
            // A hit 0.5 along a chord of length 2 gives 0.25, so with dt = 0.02 the hit lies 0.005
            // s after the previous step. A chord of zero length gives 0.
            float along = sqr > 0.0f ? Mathf::Clamp01(Vector3::Dot(hit.point - previous, chord) / sqr) : 0.0f;
            float hitTime = path.steps.back().time + dt * along;
            Vector3 ignored;
            // Just the velocity is wanted here; the position comes from the line cast, so the path
            // ends at the reported hit point rather than on the curve beside it.
            Flight(origin, velocity, settings.gravity, settings.drag, hitTime, ignored, step.velocity);
            step.position = hit.point;
            step.time = hitTime;
            path.steps.push_back(step);
            path.hit = true;
            path.hitInfo = hit;
            return path;
        }
        path.steps.push_back(step);
    }
    return path;
}

void PredictTrajectory(const Vector3& origin, const Vector3& velocity, const TrajectorySettings& settings,
                       const TrajectoryLinecast& linecast, std::vector<TrajectoryPath>& paths) {
    paths.clear();
    Vector3 from = origin;
    Vector3 v = velocity;
    // The first flight is not a bounce: maxBounces = 2 allows up to three paths.
    for (int bounce = 0; bounce <= std::max(settings.maxBounces, 0); ++bounce) {
        paths.push_back(PredictTrajectory(from, v, settings, linecast));
        const TrajectoryPath& path = paths.back();
        if (!path.hit) return;
        Vector3 normal = path.hitInfo.normal.Normalized();
        Vector3 arriving = path.steps.back().velocity;
        // Mirrors the velocity about the surface: (3, -4, 0) on a floor with normal (0, 1, 0)
        // becomes (3, 4, 0), and bounciness 0.5 leaves (1.5, 2, 0).
        v = (arriving - normal * (2.0f * Vector3::Dot(arriving, normal))) * settings.bounciness;
        // Start a hair off the surface so the next chord does not hit it again at once.
        from = path.hitInfo.point + normal * 1e-3f;
        // Below a speed of 0.001 the throw counts as at rest, and no further path is started.
        if (v.SqrMagnitude() < 1e-6f) return;
    }
}

Vector3 TrajectoryPredictor::launchPoint() const {
    return _hasLaunchPoint ? _launchPoint : transform().position();
}

void TrajectoryPredictor::Predict() {
    PredictTrajectory(launchPoint(), launchVelocity, settings, linecast, _paths);
}

Vector3 TrajectoryPredictor::endPoint() const {
    for (auto it = _paths.rbegin(); it != _paths.rend(); ++it) {
        if (!it->steps.empty()) return it->steps.back().position;
    }
    return launchPoint();
}

void TrajectoryPredictor::Update() {
    if (predictEveryFrame) Predict();
}

} // namespace engine
