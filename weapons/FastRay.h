#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/jobs/NativeArray.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class LineRenderer;
class ParticleSystem;
} // namespace engine

namespace Korvane {

// Tracer lines whose tail runs after the bullet: each ray takes the first free line, which
// shrinks from its start to its end in 14 steps of 50 ms.
class FastRay : public Behaviour {
public:
    static constexpr int kTailSteps = 14;
    static constexpr int kTailStepMs = 50;

    struct RayObjects {
        Ref<LineRenderer> Line;
        Ref<Transform> T;
        Ref<GameObject> GO;
        Ref<ParticleSystem> _particles;
    };

    // The weapon (an ITracered) whose rays are drawn.
    Ref<Component> TraceredWeapon;
    std::vector<RayObjects> _rays;
    NativeArray<Vector3> _rayPositions;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Cast(const Vector3& from, const Vector3& to);

private:
    Task<> Tail(RayObjects ray, Vector3 from, Vector3 to);
    Connection _cast;
    Ref<Component> _subscribed;
};

} // namespace Korvane
