#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/pool/IPoolable.h"
#include "foundation/Korvane.h"

class DetachChildrenOnDestroy;

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace Korvane {

class Explosible;

// Sticks a thrown object to the first surface it touches, and sets its explosive off when
// that surface's object is destroyed (the object itself falls free and survives it).
class Placeable : public Behaviour, public IPoolable {
public:
    // The transform that sticks.
    Ref<Transform> T;
    Ref<Rigidbody> _rb;
    // Local scale given back one frame after enabling.
    Vector3 _startScale = Vector3::one;
    // World scale once stuck.
    Vector3 _placedScale = Vector3::one;
    Ref<Explosible> _explosible;
    bool IsPlaced = false;
    Event<> OnPlaced;

    Explosible* explosible() const { return _explosible.get(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDespawn() override;
    void OnCollisionEnter(const Collision& collision) override;

    // Called by the surface's destroy handler.
    void SurfaceDestroyed(const DetachChildrenOnDestroy& surface);
    const DetachChildrenOnDestroy* surface() const { return _surfaceId; }

private:
    Routine RestoreScale();
    void Leave();

    // The surface's list this object is on; the raw pointer only tells surfaces apart
    // while one is being torn down (its Ref already reads null then).
    Ref<DetachChildrenOnDestroy> _surface;
    const DetachChildrenOnDestroy* _surfaceId = nullptr;
};

} // namespace Korvane
