#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <array>
#include <cstdint>

namespace Korvane {

// The guided missiles' curved path: four points of a cubic curve from the start to the
// target, bent by a control point `speed` metres ahead of the nose, and the rate at which
// the flight runs along it.
struct MissilePath {
    std::array<Vector3, 4> points{};
    // Path fractions per second.
    float rate = 0;

    static MissilePath Build(const Vector3& start, const Vector3& forward, float speed,
                             const Vector3& target);
    Vector3 At(float progress) const;
};

// The marker a missile spawned at its target. It is the pool's: the missile gives it back
// only while the copy is still the one it spawned (not sent back and handed on meanwhile).
class MissileMarker {
public:
    void Spawn(const Template* markerTemplate, const Vector3& at);
    void Return();
    GameObject* get() const;

private:
    Ref<GameObject> _object;
    uint32_t _generation = 0;
};

} // namespace Korvane
