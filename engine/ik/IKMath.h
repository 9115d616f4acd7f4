#pragma once

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

#include <vector>

namespace engine::ik {

// The direction `weight` of the way from `from` toward `to`, turning at most
// 180 * (1 - clampWeight) degrees in all (clampWeight 0: no limit).
inline Vector3 TurnToward(const Vector3& from, const Vector3& to, float weight, float clampWeight) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return a;
    float angle = Vector3::Angle(a, b);
    if (angle < 1e-6f) return a;
    float limit = 180.0f * (1.0f - Mathf::Clamp01(clampWeight));
    float turn = Mathf::Min(angle, limit) * Mathf::Clamp01(weight);
    Quaternion full = Quaternion::FromToRotation(a, b);
    return Quaternion::SlerpUnclamped(Quaternion::identity, full, turn / angle) * a;
}

// Turns a chain of bones (root first) so that `aim`'s axis points at the point that
// `goal()` names (asked again before each bone's turn, so a goal that depends on where
// the aim is now settles with it). In each pass bone i takes weight_i / (count - i) of
// the remaining error, so the last bone finishes what the others left.
template <class BoneRange, class WeightOf, class Goal>
void AimChain(const BoneRange& bones, WeightOf weightOf, const Transform& aim, const Vector3& localAxis,
              Goal goal, int iterations, float toleranceDegrees) {
    size_t count = bones.size();
    for (int pass = 0; pass < iterations; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            Transform* bone = bones[i].get();
            if (!bone) continue;
            float fraction = Mathf::Clamp01(weightOf(i) / static_cast<float>(count - i));
            if (fraction <= 0) continue;
            Vector3 current = aim.rotation() * localAxis;
            Vector3 wanted = goal() - aim.position();
            if (wanted.SqrMagnitude() < 1e-10f || current.SqrMagnitude() < 1e-10f) return;
            Quaternion turn = Quaternion::FromToRotation(current, wanted);
            if (fraction < 1) turn = Quaternion::SlerpUnclamped(Quaternion::identity, turn, fraction);
            bone->SetRotation(turn * bone->rotation());
        }
        if (toleranceDegrees > 0 &&
            Vector3::Angle(aim.rotation() * localAxis, goal() - aim.position()) <= toleranceDegrees)
            return;
    }
}

} // namespace engine::ik
