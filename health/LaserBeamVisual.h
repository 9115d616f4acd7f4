#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class LineRenderer;
class ParticleSystem;
} // namespace engine

namespace Korvane {

// The beam an AI-aimed gun shows: placed once each time it is enabled, from its own
// position along its forward axis to what it hits or to its full length.
class LaserBeamVisual : public Component {
public:
    // Read at the first enable, before Start could fill it: set it on the template.
    Ref<LineRenderer> Laser;
    Ref<GameObject> HitEffect;
    float HitOffset = 0;
    bool useLaserRotation = false;
    float MaxLength = 0;
    int layerMask = -1;
    float MainTextureLength = 1;
    float NoiseTextureLength = 1;
    Vector4 Length{1, 1, 1, 1};
    std::vector<Ref<ParticleSystem>> Effects;
    std::vector<Ref<ParticleSystem>> Hit;
    bool LaserSaver = false;
    bool UpdateSaver = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    // Hides the beam before the gun turns it off.
    void DisablePrepare();

private:
    Ref<Transform> _hitEffectT;
    Ref<Transform> _t;
};

} // namespace Korvane
