/*
 * Finds the aim point before noise is applied and corrects the view afterwards. MutateCameraState
 * stores the point in _aimTarget, and PostPipeline reads it, so the first must run earlier in the
 * frame. Losing the target clears _hasTarget, which stops the correction.
 */
#include "engine/camera/ThirdPersonAim.h"

#include "engine/core/Static.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
Static<ThirdPersonAim::AimQuery> defaultAimQuery;
}

void ThirdPersonAim::SetDefaultAimQuery(AimQuery query) {
    defaultAimQuery = std::move(query);
}

void ThirdPersonAim::MutateCameraState(CameraState& state, float) {
    Transform* target = followTarget();
    if (!target) {
        _hasTarget = false;
        return;
    }
    Vector3 origin = target->position();
    Vector3 forward = target->forward();
    state.rawOrientation = target->rotation();
    _aimTarget = origin + forward * aimDistance;
    const AimQuery& query = aimQuery ? aimQuery : defaultAimQuery.get();
    Vector3 hit;
    // Without a query or a hit the point stays at aimDistance.
    if (query && query(origin, forward, aimDistance, aimCollisionFilter, ignoreTag, hit)) _aimTarget = hit;
    _hasTarget = true;
}

void ThirdPersonAim::PostPipeline(CameraState& state, float) {
    if (!noiseCancellation || !_hasTarget) return;
    Vector3 toTarget = _aimTarget - state.finalPosition();
    if (toTarget.SqrMagnitude() < 1e-8f) return;
    Quaternion wanted = Quaternion::LookRotation(toTarget, state.referenceUp);
    // Expressed relative to rawOrientation: multiplied onto it from the right, this gives the
    // wanted rotation.
    state.orientationCorrection = Quaternion::Inverse(state.rawOrientation) * wanted;
}

} // namespace engine
