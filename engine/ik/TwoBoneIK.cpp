/*
 * Solves a two-bone limb in closed form. OnSolve gathers the goal, the bend hint and a fallback
 * bend axis, then hands them to the static SolveLimb, which other solvers can call directly.
 * SolveLimb first sets the middle joint's angle, then swings the limb onto the goal line, then
 * turns it about that line; each step relies on the one before. The end's own rotation is blended
 * last, because turning the parent bones would carry it along.
 */
#include "engine/ik/TwoBoneIK.h"

#include "engine/core/Mathf.h"

#include <cmath>

namespace engine {

void TwoBoneIK::SetBones(Transform* upperBone, Transform* middleBone, Transform* endBone) {
    upper = Ref<Transform>(upperBone);
    middle = Ref<Transform>(middleBone);
    end = Ref<Transform>(endBone);
    // The remembered axis belongs to the previous upper bone, so it must not serve the new one.
    _hasBendNormal = false;
}

void TwoBoneIK::CollectBones(std::vector<Transform*>& out) const {
    out.push_back(upper.get());
    out.push_back(middle.get());
    out.push_back(end.get());
}

void TwoBoneIK::SolveLimb(Transform& upper, Transform& middle, Transform& end, const Vector3& goalIn,
                          float weight, const Vector3* bendHint, float bendHintWeight,
                          const Vector3& fallbackNormal) {
    weight = Mathf::Clamp01(weight);
    if (weight <= 0) return;
    Vector3 a = upper.position();
    Vector3 b = middle.position();
    Vector3 c = end.position();
    Vector3 goal = Vector3::LerpUnclamped(c, goalIn, weight);
    float upperLength = Vector3::Distance(a, b);
    float lowerLength = Vector3::Distance(b, c);
    // A zero-length bone has no direction and would also put a zero into the cosine's divisor.
    if (upperLength < 1e-6f || lowerLength < 1e-6f) return;

    Vector3 toGoal = goal - a;
    float reach = toGoal.Magnitude();
    if (reach < 1e-6f) return;
    // Both limits stay just inside the reachable range, so the limb never becomes fully folded or
    // fully straight. Bones of 3 and 4 give about 1.0001 to 6.99993.
    float minReach = std::fabs(upperLength - lowerLength) + 1e-4f;
    float maxReach = (upperLength + lowerLength) * (1 - 1e-5f);
    float length = Mathf::Clamp(reach, minReach, maxReach);

    // 1. Bend the middle joint until the end is as far from the root as the goal.
    Vector3 normal = Vector3::Cross(b - a, c - b);
    if (normal.SqrMagnitude() < 1e-10f) normal = fallbackNormal;
    normal = normal.Normalized();
    if (normal.SqrMagnitude() > 0) {
        // The law of cosines gives the angle wanted at the middle joint. Bones of 3 and 4 with a
        // length of 5 give (9 + 16 - 25) / 24 = 0, so 90 degrees; a joint now at 120 is folded by
        // 30.
        float current = Vector3::Angle(a - b, c - b);
        float cosWanted = (upperLength * upperLength + lowerLength * lowerLength - length * length) /
                          (2 * upperLength * lowerLength);
        float wanted = std::acos(Mathf::Clamp(cosWanted, -1.0f, 1.0f)) * Mathf::Rad2Deg;
        // With normal = (b - a) x (c - b), a positive turn about it folds the lower bone
        // toward the upper one (left-handed turns), so opening is a negative turn.
        Quaternion open = Quaternion::AngleAxis(current - wanted, normal);
        middle.SetRotation(open * middle.rotation());
    }

    // 2. Swing the whole limb so that the end lies on the line to the goal.
    Vector3 end1 = end.position();
    Quaternion swing = Quaternion::FromToRotation(end1 - a, toGoal);
    upper.SetRotation(swing * upper.rotation());

    // 3. Turn the limb about that line toward the bend hint.
    if (bendHint && bendHintWeight > 0) {
        Vector3 axis = toGoal / reach;
        Vector3 from = Vector3::ProjectOnPlane(middle.position() - a, axis);
        Vector3 to = Vector3::ProjectOnPlane(*bendHint - a, axis);
        // With the joint or the hint on the axis there is no direction to turn toward, so the limb
        // stays as swung.
        if (from.SqrMagnitude() > 1e-10f && to.SqrMagnitude() > 1e-10f) {
            float angle = Vector3::SignedAngle(from, to, axis) * Mathf::Clamp01(bendHintWeight);
            upper.SetRotation(Quaternion::AngleAxis(angle, axis) * upper.rotation());
        }
    }
}

void TwoBoneIK::OnSolve() {
    Transform* u = upper.get();
    Transform* m = middle.get();
    Transform* e = end.get();
    if (!u || !m || !e) return;
    Vector3 bent = Vector3::Cross(m->position() - u->position(), e->position() - m->position());
    if (bent.SqrMagnitude() > 1e-8f) {
        _bendNormalLocal = Quaternion::Inverse(u->rotation()) * bent.Normalized();
        _hasBendNormal = true;
    }
    // A limb that has not yet been seen bent falls back to the upper bone's right axis.
    Vector3 fallback = _hasBendNormal ? u->rotation() * _bendNormalLocal : u->rotation() * Vector3::right;

    Transform* goalTarget = target.get();
    Vector3 goal = goalTarget ? goalTarget->position() : position;
    Quaternion goalRotation = goalTarget ? goalTarget->rotation() : rotation;
    Vector3 hint;
    Transform* bendTarget = bendGoal.get();
    if (bendTarget) hint = bendTarget->position();
    SolveLimb(*u, *m, *e, goal, positionWeight, bendTarget ? &hint : nullptr, bendGoalWeight, fallback);
    if (rotationWeight > 0)
        e->SetRotation(Quaternion::Slerp(e->rotation(), goalRotation, Mathf::Clamp01(rotationWeight)));
}

} // namespace engine
