/*
 * Holds the arithmetic for combining camera states: adding corrections and roll to an orientation,
 * mixing two states, and shaping a blend's progress into the weight used for that mix.
 */
#include "engine/camera/CameraState.h"

#include "engine/core/Mathf.h"

namespace engine {

LensSettings LensSettings::Lerp(const LensSettings& a, const LensSettings& b, float t) {
    LensSettings r;
    r.fieldOfView = Mathf::Lerp(a.fieldOfView, b.fieldOfView, t);
    r.nearClipPlane = Mathf::Lerp(a.nearClipPlane, b.nearClipPlane, t);
    r.farClipPlane = Mathf::Lerp(a.farClipPlane, b.farClipPlane, t);
    r.dutch = Mathf::Lerp(a.dutch, b.dutch, t);
    return r;
}

Quaternion CameraState::finalOrientation() const {
    Quaternion q = rawOrientation * orientationCorrection;
    // Multiplied last, so the roll turns about the camera's own corrected view axis.
    if (lens.dutch != 0) q = q * Quaternion::AngleAxis(lens.dutch, Vector3::forward);
    return q;
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
    t = Mathf::Clamp01(t);
    CameraState r;
    r.rawPosition = Vector3::Lerp(a.finalPosition(), b.finalPosition(), t);
    // Roll is left out here because the lens carries it and finalOrientation adds it; including it
    // would roll the result twice. The corrections are already folded in, so those of the result
    // stay at their defaults.
    r.rawOrientation = Quaternion::Slerp(a.rawOrientation * a.orientationCorrection,
                                         b.rawOrientation * b.orientationCorrection, t);
    r.lens = LensSettings::Lerp(a.lens, b.lens, t);
    r.referenceUp = Vector3::Slerp(a.referenceUp, b.referenceUp, t);
    return r;
}

float CameraBlendDefinition::Evaluate(float fraction) const {
    float t = Mathf::Clamp01(fraction);
    if (isCut()) return 1;
    switch (style) {
    case BlendStyle::Cut:
        return 1;
    case BlendStyle::Linear:
        return t;
    case BlendStyle::EaseInOut:
        // Slow at both ends: a quarter of the way through, the weight is 0.0625 * 2.5 = 0.15625.
        return t * t * (3 - 2 * t);
    case BlendStyle::EaseIn:
        return t * t;
    case BlendStyle::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case BlendStyle::HardIn:
        return t * t * t;
    case BlendStyle::HardOut:
        return 1 - (1 - t) * (1 - t) * (1 - t);
    }
    return t;
}

} // namespace engine
