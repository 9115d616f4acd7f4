#pragma once

#include "engine/core/Vector.h"

#include <cmath>

namespace engine {

// Exponential damping for camera motion: of a gap, the part to close this frame so
// that 99 % of it is gone after `dampTime` seconds, whatever the frame rate.
struct Damper {
    static constexpr float kLogNegligible = 4.60517019f; // ln(100)

    static float Damp(float gap, float dampTime, float deltaTime) {
        if (dampTime <= 1e-4f || deltaTime < 0) return gap;
        if (deltaTime == 0) return 0;
        return gap * (1 - std::exp(-kLogNegligible * deltaTime / dampTime));
    }
    static Vector3 Damp(const Vector3& gap, const Vector3& dampTime, float deltaTime) {
        return Vector3(Damp(gap.x, dampTime.x, deltaTime), Damp(gap.y, dampTime.y, deltaTime),
                       Damp(gap.z, dampTime.z, deltaTime));
    }
};

} // namespace engine
