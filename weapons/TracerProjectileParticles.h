#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

class AbstractHitscan;

// Particle tracers: the first free particle object flies from the ray's start to its end
// at 10 m per frame, whatever the frame time, and goes out two frames after it arrives.
class TracerProjectileParticles : public Behaviour {
public:
    static constexpr float kStepPerFrame = 10;

    Ref<AbstractHitscan> _hitscanWeapon;
    std::vector<Ref<Transform>> particleObjects;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Cast(const Vector3& from, const Vector3& to);

private:
    Task<> Fly(Ref<Transform> particle, Vector3 from, Vector3 to);
    Connection _cast;
    Ref<AbstractHitscan> _subscribed;
};

} // namespace Korvane
