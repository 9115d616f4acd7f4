/*
 * Adds a smooth wobble to a camera state's corrections and leaves the raw pose alone. The first
 * call fills the phases; each call then samples Wave on axes 0 to 2 for position and 3 to 5 for
 * rotation.
 */
#include "engine/camera/CameraNoise.h"

#include "engine/core/Mathf.h"

#include <cmath>

namespace engine {

float CameraNoise::Wave(int axis, float time) {
    // The weights add up to 1, so a wave stays within -1 to 1 and the amplitudes are upper limits.
    static constexpr float multipliers[3] = {1.0f, 2.137f, 3.713f};
    static constexpr float weights[3] = {0.6f, 0.3f, 0.1f};
    float sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += weights[k] * std::sin(2 * Mathf::PI * frequency * multipliers[k] * time + _phases[axis][k]);
    return sum;
}

void CameraNoise::MutateCameraState(CameraState& state, float deltaTime) {
    if (!_seeded) {
        // Seeding happens once, so changing seed afterwards has no effect.
        uint64_t s = seed ? seed : GetInstanceID();
        for (auto& axis : _phases) {
            for (float& phase : axis) {
                s = s * 6364136223846793005ull + 1442695040888963407ull;
                phase = static_cast<float>((s >> 40) & 0xFFFF) / 65536.0f * 2 * Mathf::PI;
            }
        }
        _seeded = true;
    }
    // Summing scaled steps keeps the wave continuous when frequencyGain changes.
    if (deltaTime > 0) _time += deltaTime * frequencyGain;
    Vector3 position(Wave(0, _time) * positionAmplitude.x, Wave(1, _time) * positionAmplitude.y,
                     Wave(2, _time) * positionAmplitude.z);
    Vector3 rotation(Wave(3, _time) * rotationAmplitude.x, Wave(4, _time) * rotationAmplitude.y,
                     Wave(5, _time) * rotationAmplitude.z);
    _lastPosition = position * amplitudeGain;
    _lastRotation = rotation * amplitudeGain;
    state.positionCorrection += state.rawOrientation * _lastPosition;
    state.orientationCorrection = state.orientationCorrection * Quaternion::Euler(_lastRotation);
}

} // namespace engine
