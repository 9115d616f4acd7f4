#pragma once

#include "engine/physics/Physics.h"
#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace engine {
class FeedbackPlayer;
class Template;
} // namespace engine

namespace Korvane {

// Puts a pooled object where the aim meets the world: close up at the sweep's contact,
// far off a little short of it, so it does not land inside what was hit.
class SpawnInPointGun : public AbstractWeapon {
public:
    static constexpr float kRange = 100;
    // Beyond this the sweep starts kFarStart metres along the ray.
    static constexpr float kNearDistance = 5;
    static constexpr float kFarStart = 3;

    const Template* _spawnInPoint = nullptr;
    float _shotDelay = 0;
    float _spherecastRadius = 1;
    float _shotTime = 0;
    RaycastHit _hit;
    Ref<FeedbackPlayer> OnHitStartPlayer;

    void HitStart() override;

    bool PassGate();
    // Casts and spawns; false when the ray meets nothing (or nothing can be spawned).
    bool SpawnShot();
};

} // namespace Korvane
