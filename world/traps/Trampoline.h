#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
class Rigidbody;
class Collider;
} // namespace engine

namespace Korvane {

// A pad that throws back what falls onto it: at least at the normal jump speed, mirrored
// when it came faster. Ragdolls get the throw as an impulse along their whole chain.
class Trampoline : public Behaviour {
public:
    static constexpr float kRagdollShare = 1.3f;

    Ref<Transform> _t;
    float _minJumpVelocity = 5;
    Ref<FeedbackPlayer> _bouncingPlayer;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    // After the next physics step, adds `force` to the body's velocity.
    void PushRB(Rigidbody* body, const Vector3& force);

    // The velocity change along the pad's up axis for a body coming in at `along`
    // (its velocity along that axis); 0 when it does not move into the pad.
    static float Bounce(float along, float minJumpVelocity);
};

// An accelerating volume (a fan): every dynamic body inside is pushed each physics step
// by `_force`, given in the volume's own axes.
class PhysichPushTrigger : public Behaviour {
public:
    Vector3 _force;
    std::vector<Ref<Rigidbody>> _bodies;
    Ref<Transform> _t;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void FixedUpdate() override;
};

} // namespace Korvane
