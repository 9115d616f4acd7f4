#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"
#include "health/DamageCarry.h"

namespace Korvane {

// What the titan's attacks fire: a damage source that deals its damage once, scaled, or
// every frame until stopped.
class AttackDamageSourceAbstract : public Behaviour {
public:
    int _damage = 0;
    int _layerMask = -1;

    virtual void AutoProcessDamageStart() {}
    virtual void AutoProcessDamageStop() {}
    virtual void ProcessDamage() = 0;
    virtual void ProcessDamage(int damage) = 0;
    // The damage times `scale`, truncated.
    void ProcessDamageScaled(float scale);
};

// A sphere of area damage around its own position.
class AttackDamageSourceSphere : public AttackDamageSourceAbstract {
public:
    float _radius = 1;
    float _impulse = 0;

    void Awake() override { _t = Ref<Transform>(&transform()); }
    void ProcessDamage() override { Blast(_damage); }
    void ProcessDamage(int damage) override { Blast(damage); }
    // Every frame, the frame's share of the damage (per second) until AutoProcessDamageStop;
    // each target's fraction of a point is carried to its next frame, so the damage per
    // second holds at any frame rate.
    void AutoProcessDamageStart() override;
    void AutoProcessDamageStop() override;

private:
    void Blast(int damage);
    Routine DamageEveryFrame();

    Ref<Transform> _t;
    RoutineHandle _routine;
    DamageCarry _carry;
};

} // namespace Korvane
