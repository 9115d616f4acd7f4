#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Vector.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Korvane.h"

namespace Korvane {

class DamageCarry;

// The one area-damage routine behind explosions, ultimate pulses, slams, stomps and the
// black hole. A call finds every collider in a sphere, groups them by the Health they
// belong to, gives each such target the largest falloff damage of its colliders (full at
// the centre, half at the radius, none from twice the radius), pushes every rigid body
// (a target's bodies all with the average of their pushes) and may break a hit bot apart.
// It runs on buffers made once, so a call allocates nothing; a call made from inside
// another (a damage listener setting off a further blast) gets its own buffers.
class ExplosionService {
public:
    static constexpr int MaxColliders = 512;
    static constexpr int MaxTargets = 512;
    static constexpr int BodiesPerTarget = 16;
    // A target breaks apart when the roll in [0, 100) reaches this.
    static constexpr int BreakRoll = 70;

    // Radial impulse; a hit bot breaks apart on the roll.
    static void ExplodeInPostiton(const Vector3& center, float radius, int layerMask, float impulse,
                                  int damage);
    // Radial push in `mode`. Ragdoll bones count for their controller's Health; every bot
    // in range ragdolls, and breaks apart only on the roll and a lethal hit.
    static void ExplodeInPostiton(const Vector3& center, float radius, int layerMask, float impulse,
                                  int damage, ForceMode mode);
    // Radial impulse, the same falloff of damage, never a break-up.
    static void ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask, float impulse,
                                           int damage);
    // `impulse` as it is on every body, never a break-up.
    static void ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask,
                                           const Vector3& impulse, int damage);
    // A continuous source's share of one frame (damage per second times the frame time), with
    // the same falloff and push: each target takes the whole points of its share and `carry`
    // keeps the fraction for its next frame.
    static void ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask, float impulse,
                                           float share, DamageCarry& carry);
    // Records `owner` as each target's attacker, then the break-up roll.
    static void ExplodeInPostitonWithOwner(const Vector3& center, float radius, int layerMask, float impulse,
                                           int damage, GameObject* owner);

    // Damage at `distance` from the centre: damage / radius * (radius - distance / 2),
    // truncated, never below 0.
    static int FalloffDamage(int damage, float radius, float distance);

    // How deep calls are nested right now (0 outside any call).
    static int depth();
};

} // namespace Korvane
