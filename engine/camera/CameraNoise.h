#pragma once

#include "engine/camera/CameraStage.h"

#include <cstdint>

namespace engine {

// Noise stage: a smooth hand-held wobble of the camera's position (camera axes, metres)
// and rotation (degrees about x, y, z), made of a few incommensurate sines per axis.
// Disabling the component switches it off; the gains scale it at run time (camera
// shakes raise amplitudeGain).
class CameraNoise : public CameraStage {
public:
    float amplitudeGain = 1;
    float frequencyGain = 1;
    Vector3 positionAmplitude{0, 0, 0};
    Vector3 rotationAmplitude{0.4f, 0.4f, 0.15f};
    float frequency = 0.6f; // cycles per second at frequencyGain 1
    uint32_t seed = 0;      // 0: from the instance id

    CameraStageKind stage() const override { return CameraStageKind::Noise; }
    void MutateCameraState(CameraState& state, float deltaTime) override;

    // The offsets added the last time the stage ran.
    const Vector3& lastPositionNoise() const { return _lastPosition; }
    const Vector3& lastRotationNoise() const { return _lastRotation; }

private:
    float Wave(int axis, float time);

    float _time = 0;
    float _phases[6][3] = {};
    bool _seeded = false;
    Vector3 _lastPosition;
    Vector3 _lastRotation;
};

} // namespace engine
