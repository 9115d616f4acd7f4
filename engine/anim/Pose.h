#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/async/Signal.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <functional>
#include <vector>

namespace engine::detail {

// What the states of one layer add up during an evaluation: per bone, the weighted sum
// of their local positions and rotations, and the weighted root motion.
struct PoseAccumulator {
    std::vector<Vector3> position;
    std::vector<float> positionWeight;
    std::vector<Quaternion> rotation;
    std::vector<float> rotationWeight;

    // Root motion of this evaluation, in the root bone's parent space: the horizontal
    // displacement and the turn about the parent's up axis (degrees).
    int rootBone = -1;
    bool extractRoot = false;
    Vector3 rootDelta;
    float rootYaw = 0;
    float rootWeight = 0;

    void Reset(size_t bones) {
        position.assign(bones, Vector3::zero);
        positionWeight.assign(bones, 0.0f);
        rotation.assign(bones, Quaternion::identity);
        rotationWeight.assign(bones, 0.0f);
        rootDelta = Vector3::zero;
        rootYaw = 0;
        rootWeight = 0;
    }
    void AddPosition(int bone, const Vector3& value, float weight) {
        position[bone] += value * weight;
        positionWeight[bone] += weight;
    }
    // A running spherical blend: two contributions blend exactly along the arc between
    // them (angles interpolate linearly with the weights).
    void AddRotation(int bone, const Quaternion& value, float weight) {
        float before = rotationWeight[bone];
        float total = before + weight;
        rotation[bone] =
            before > 0 ? Quaternion::SlerpUnclamped(rotation[bone], value, weight / total) : value;
        rotationWeight[bone] = total;
    }
    void AddRootMotion(const Vector3& delta, float yaw, float weight) {
        rootDelta += delta * weight;
        rootYaw += yaw * weight;
        rootWeight += weight;
    }
};

// What an evaluation raises once the pose is written: named events, end callbacks and
// the completions of awaited states, in the order they happened.
struct EventBatch {
    std::vector<AnimationEvent> named;
    std::vector<std::function<void()>> ends;
    std::vector<Signal> completions;

    bool empty() const { return named.empty() && ends.empty() && completions.empty(); }
    void clear() {
        named.clear();
        ends.clear();
        completions.clear();
    }
};

} // namespace engine::detail
