#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"
#include "health/DamageCarry.h"

#include <vector>

namespace engine {
class LineRenderer;
class ParticleSystem;
} // namespace engine

namespace Korvane {

// A beam along its forward axis that hurts whatever it touches by damageOverTime per
// second, every frame; each target's fraction of a point is carried to its next frame, so
// the damage per second holds at any frame rate.
class DamageLaser : public Component {
public:
    int damageOverTime = 30;
    float MaxLength = 0;
    int layerMask = -1;
    Ref<LineRenderer> Laser;
    Ref<GameObject> HitEffect;
    float HitOffset = 0;
    bool useLaserRotation = false;
    float MainTextureLength = 1;
    float NoiseTextureLength = 1;
    Vector4 Length{1, 1, 1, 1};
    std::vector<Ref<ParticleSystem>> Effects;
    std::vector<Ref<ParticleSystem>> Hit;
    bool LaserSaver = false;
    bool UpdateSaver = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    // Hides the beam before its owner turns it off (bound to scene events).
    void DisablePrepare();

private:
    DamageCarry _carry;
};

} // namespace Korvane
