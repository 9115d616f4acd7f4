#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

namespace engine {

// What a virtual camera gives the real one: field of view and clip planes.
struct LensSettings {
    float fieldOfView = 60;
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000;
    // Roll about the view axis, degrees.
    float dutch = 0;

    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t);
};

// A camera pose and lens as a virtual camera computes it. The raw pose comes from
// the body and aim stages; the corrections (noise, cancellation) are applied on top.
struct CameraState {
    Vector3 rawPosition;
    Quaternion rawOrientation = Quaternion::identity;
    Vector3 positionCorrection;
    Quaternion orientationCorrection = Quaternion::identity;
    LensSettings lens;
    Vector3 referenceUp = Vector3::up;

    Vector3 finalPosition() const { return rawPosition + positionCorrection; }
    Quaternion finalOrientation() const;
    // Position lerped, orientation slerped, lens lerped; corrections folded in.
    static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

// How one camera hands over to the next.
enum class BlendStyle { Cut, EaseInOut, EaseIn, EaseOut, HardIn, HardOut, Linear };

struct CameraBlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2.0f;

    CameraBlendDefinition() = default;
    CameraBlendDefinition(BlendStyle style, float time) : style(style), time(time) {}
    // The blend weight for the fraction of the blend's time that has passed.
    float Evaluate(float fraction) const;
    bool isCut() const { return style == BlendStyle::Cut || time <= 0; }
};

} // namespace engine
