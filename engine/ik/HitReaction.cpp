/*
 * Plays a timed flinch for each hit point whose collider is struck. Hit stores an active entry
 * with start time, direction and strength; the solver's pre-solve event then runs AddOffsets,
 * which drops finished entries and pushes effectors, and its post-solve event runs TurnBones on
 * the solved pose. Update only carries out the delayed check that switches the solver off when
 * onlyIKUser is set.
 */
#include "engine/ik/HitReaction.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

// Takes the later of the two curves' last keys. Curves without keys add nothing, so with both
// empty the length is 0 and the reaction ends at once.
float HitReaction::HitPoint::length() const {
    float end = 0;
    if (offsetCurve.length() > 0) end = std::max(end, offsetCurve.keys().back().time);
    if (angleCurve.length() > 0) end = std::max(end, angleCurve.keys().back().time);
    return end;
}

void HitReaction::Awake() {
    if (!_ik) SetIK(GetComponent<BipedIK>());
}

void HitReaction::SetIK(BipedIK* ik) {
    // Both subscriptions are reset before the null check, so passing null leaves none held.
    _preSolve.Reset();
    _postSolve.Reset();
    _ik = Ref<BipedIK>(ik);
    if (!ik) return;
    _preSolve = Subscription(ik->onPreSolve, ik->onPreSolve.Add(this, [this] { AddOffsets(); }), ik);
    _postSolve = Subscription(ik->onPostSolve, ik->onPostSolve.Add(this, [this] { TurnBones(); }), ik);
}

void HitReaction::Start() {
    if (!onlyIKUser) return;
    _checkAt = Time::time() + 1;
    _checkPending = true;
}

void HitReaction::Update() {
    if (!_checkPending || Time::time() < _checkAt) return;
    _checkPending = false;
    if (Time::time() > _ikEndTime) {
        if (BipedIK* solver = _ik.get()) solver->SetEnabled(false);
    }
}

void HitReaction::Hit(const Component& collider, const Vector3& force, const Vector3& point) {
    if (onlyIKUser) {
        if (BipedIK* solver = _ik.get()) solver->SetEnabled(true);
        _ikEndTime = Time::time() + 1;
        if (!_checkPending) {
            _checkAt = Time::time() + 1;
            _checkPending = true;
        }
    }
    // The loop does not stop at the first match, since several hit points may share one collider.
    for (size_t i = 0; i < hitPoints.size(); ++i) {
        if (hitPoints[i].collider.get() != &collider) continue;
        // Without this removal the old and the new reaction of the point would add up in
        // AddOffsets.
        std::erase_if(_active, [i](const Active& a) { return a.point == i; });
        float size = force.Magnitude();
        // With a full-reaction force of 10, a force of 5 gives 0.5 and one of 20 is clamped to 1.
        // A setting of zero or less means full strength and avoids the division.
        float strength = forceForFullReaction > 0 ? Mathf::Clamp01(size / forceForFullReaction) : 1.0f;
        _active.push_back(Active{i, Time::time(), force.Normalized(), strength, point});
    }
}

bool HitReaction::inProgress() const {
    float now = Time::time();
    for (const Active& a : _active) {
        if (now - a.startTime < hitPoints[a.point].length()) return true;
    }
    return false;
}

void HitReaction::AddOffsets() {
    if (!isActiveAndEnabled() || !_ik) return;
    float now = Time::time();
    // hitPoints is public and may have shrunk since the hit, so the index is tested before it is
    // used to look up the length.
    std::erase_if(_active, [&](const Active& a) {
        return a.point >= hitPoints.size() || now - a.startTime >= hitPoints[a.point].length();
    });
    for (const Active& a : _active) {
        const HitPoint& hit = hitPoints[a.point];
        float offset = hit.offsetCurve.Evaluate(now - a.startTime) * a.strength * weight;
        for (const EffectorLink& link : hit.effectorLinks)
            _ik->effector(link.effector).positionOffset += a.direction * (offset * link.weight);
    }
}

void HitReaction::TurnBones() {
    if (!isActiveAndEnabled()) return;
    float now = Time::time();
    for (const Active& a : _active) {
        if (a.point >= hitPoints.size()) continue;
        const HitPoint& hit = hitPoints[a.point];
        float angle = hit.angleCurve.Evaluate(now - a.startTime) * a.strength * weight;
        if (angle == 0) continue;
        for (const BoneLink& link : hit.boneLinks) {
            Transform* bone = link.bone.get();
            if (!bone) continue;
            // Turn so that the hit point gives way along the force.
            Vector3 lever = a.hitPoint - bone->position();
            // Turning about lever x force moves the hit point along the force: a lever pointing up
            // and a force pointing forward tip the bone forward.
            Vector3 axis = Vector3::Cross(lever, a.direction).Normalized();
            // A force in line with the lever gives no axis to turn about.
            if (axis.SqrMagnitude() == 0) continue;
            bone->SetRotation(Quaternion::AngleAxis(angle * link.weight, axis) * bone->rotation());
        }
    }
}

} // namespace engine
