/*
 * Fits the feet to the ground using rays scheduled in the previous solve, so the pose trails the
 * ground by one. A solve reads those hits, eases each leg's offset and tilt, records the animated
 * feet, moves the pelvis and legs, and schedules new rays. The feet are recorded before the pelvis
 * moves because both the leg goals and the new rays are built from them.
 */
#include "engine/ik/FootGrounding.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ik/TwoBoneIK.h"

namespace engine {

void FootGrounding::SetLegs(std::initializer_list<Leg> list) {
    legs.assign(list.begin(), list.end());
    // Dropping the state keeps new legs from inheriting old offsets and tickets when their number
    // is unchanged.
    _state.clear();
}

float FootGrounding::legOffset(int leg) const {
    return leg >= 0 && static_cast<size_t>(leg) < _state.size() ? _state[static_cast<size_t>(leg)].offset
                                                                : 0.0f;
}

bool FootGrounding::isGrounded(int leg) const {
    return leg >= 0 && static_cast<size_t>(leg) < _state.size() && _state[static_cast<size_t>(leg)].grounded;
}

void FootGrounding::CollectBones(std::vector<Transform*>& out) const {
    out.push_back(pelvis.get());
    for (const Leg& leg : legs) {
        out.push_back(leg.thigh.get());
        out.push_back(leg.shin.get());
        out.push_back(leg.foot.get());
    }
}

void FootGrounding::OnSolve() {
    if (_state.size() != legs.size()) _state.assign(legs.size(), LegState{});
    Transform& root = transform();
    Vector3 up = root.up();
    Vector3 rootPosition = root.position();
    float dt = Time::deltaTime();
    // At a speed of 10 and a frame of 0.02 s, a fifth of the gap closes. The clamp stops a long
    // frame from overshooting.
    float footBlend = Mathf::Clamp01(dt * footSpeed);
    float pelvisBlend = Mathf::Clamp01(dt * pelvisSpeed);
    GroundProbes& probes = GroundProbes::Current();

    // 1. Last frame's rays: how high the ground is under each foot.
    float lowest = 0;
    bool any = false;
    for (size_t i = 0; i < legs.size(); ++i) {
        LegState& s = _state[i];
        // When there is no result, the previous hit stays in force.
        if (const GroundProbeHit* hit = probes.Result(s.ticket)) {
            s.grounded = hit->hit;
            s.hitPoint = hit->point;
            s.hitNormal = hit->hit ? hit->normal : up;
        }
        // Ground 0.8 above the root counts as 0.5 with a maxStep of 0.5. A foot without ground
        // eases back to its animated height.
        float wanted =
            s.grounded ? Mathf::Clamp(Vector3::Dot(s.hitPoint - rootPosition, up), -maxStep, maxStep) : 0.0f;
        s.offset += (wanted - s.offset) * footBlend;
        Quaternion tilt = Quaternion::FromToRotation(up, s.grounded ? s.hitNormal : up);
        float angle = Quaternion::Angle(Quaternion::identity, tilt);
        // A 60 degree slope with a limit of 45 keeps 0.75 of the turn.
        if (angle > maxFootRotationAngle && angle > 0)
            tilt = Quaternion::SlerpUnclamped(Quaternion::identity, tilt, maxFootRotationAngle / angle);
        s.tilt = Quaternion::Slerp(s.tilt, tilt, footBlend);
        // The first leg sets the value, so the pelvis can also rise: offsets of 0.2 and 0.3 give
        // 0.2, while -0.1 and 0.3 give -0.1.
        lowest = any ? Mathf::Min(lowest, s.offset) : s.offset;
        any = true;
    }
    _pelvisOffset += ((any ? lowest : 0.0f) - _pelvisOffset) * pelvisBlend;

    // 2. The animated feet, before anything moves.
    _animatedFeet.resize(legs.size());
    _animatedFootRotations.resize(legs.size());
    for (size_t i = 0; i < legs.size(); ++i) {
        Transform* foot = legs[i].foot.get();
        _animatedFeet[i] = foot ? foot->position() : Vector3::zero;
        _animatedFootRotations[i] = foot ? foot->rotation() : Quaternion::identity;
    }

    // 3. Pelvis, then each leg to its foot's goal, then the foot's tilt.
    float w = Mathf::Clamp01(weight);
    // At weight 0 the bones are left alone, but offsets and rays stay current for when the weight
    // returns.
    if (w > 0) {
        if (Transform* p = pelvis.get()) p->SetPosition(p->position() + up * (_pelvisOffset * w));
        for (size_t i = 0; i < legs.size(); ++i) {
            Transform* thigh = legs[i].thigh.get();
            Transform* shin = legs[i].shin.get();
            Transform* foot = legs[i].foot.get();
            if (!thigh || !shin || !foot) continue;
            LegState& s = _state[i];
            Vector3 bent =
                Vector3::Cross(shin->position() - thigh->position(), foot->position() - shin->position());
            // A nearly straight leg has no clear bend plane. The last good normal is kept in the
            // thigh's own space so that it turns with the thigh.
            if (bent.SqrMagnitude() > 1e-8f) {
                s.bendNormalLocal = Quaternion::Inverse(thigh->rotation()) * bent.Normalized();
                s.hasBendNormal = true;
            }
            Vector3 fallback = thigh->rotation() * (s.hasBendNormal ? s.bendNormalLocal : Vector3::right);
            Vector3 goal = _animatedFeet[i] + up * (s.offset * w);
            TwoBoneIK::SolveLimb(*thigh, *shin, *foot, goal, 1, nullptr, 0, fallback);
            Quaternion tilt = Quaternion::SlerpUnclamped(Quaternion::identity, s.tilt,
                                                         Mathf::Clamp01(footRotationWeight) * w);
            // Built on the recorded rotation, because bending the leg has turned the foot.
            foot->SetRotation(tilt * _animatedFootRotations[i]);
        }
    }

    // 4. Next frame's rays, from above the animated feet at the ground frame's height.
    for (size_t i = 0; i < legs.size(); ++i) {
        if (!legs[i].foot) continue;
        // Removing the foot's own height makes a lifted foot probe the same range as a planted
        // one: from maxStep above the root's level to maxStep below it, matching the clamp on the
        // offset.
        Vector3 flat = _animatedFeet[i] - up * Vector3::Dot(_animatedFeet[i] - rootPosition, up);
        _state[i].ticket = probes.Schedule(flat + up * maxStep, -up, maxStep * 2, layers);
    }
}

} // namespace engine
