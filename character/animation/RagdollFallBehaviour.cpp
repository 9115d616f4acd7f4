/*
 * Runs a puppet's fall: the physics side of the limp body and the animation blended with it.
 * OnInitiate registers a factory that builds a Fall state for a body animation, and OnActivate
 * enters that state and starts a coroutine that fades the muscle weights over several frames. Each
 * physics step measures height and speed to steer _fallBlend, which Fall::Run passes to the mixer,
 * and checks whether the body has settled. After each frame the character's root is moved to the
 * body, once the mapping has fully come in.
 */
#include "character/animation/RagdollFallBehaviour.h"

#include "character/animation/CharacterAnimation.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

#include <fmt/format.h>

namespace Korvane {

// ---------------------------------------------------------------------------------
// The fall state of the body animation

RagdollFallBehaviour::Fall::Fall(CharacterAnimation& initializer, RagdollFallBehaviour& behaviour)
    : Initializer(initializer), fallBehaviour(&behaviour) {}

void RagdollFallBehaviour::Fall::Enter() {
    RagdollFallBehaviour* behaviour = fallBehaviour.get();
    AnimationPlayer* player = Initializer.AnimationMixer.get();
    if (!behaviour || !player || !behaviour->_fallMixer.IsValid()) return;
    // The mixer state is created on the first entry and reused, so later entries only apply the
    // transition to it again.
    if (!mixerState) {
        mixerState = behaviour->_fallMixer.CreateState();
    } else {
        behaviour->_fallMixer.Apply(*mixerState);
    }
    player->Play(mixerState, behaviour->_fallMixer, 0);
    mixerState->SetOnEnd([this] { ExitFall(); });
}

void RagdollFallBehaviour::Fall::Run() {
    if (mixerState && fallBehaviour) mixerState->SetParameter(fallBehaviour->_fallBlend);
}

void RagdollFallBehaviour::Fall::ExitFall() {
    // A mixer that ends after the machine moved on leaves it where it is.
    if (Initializer.BodyStateMachine.current() != this) return;
    Log::Debug("Fall exit");
    Initializer.SetRunDirectional();
}

// ---------------------------------------------------------------------------------
// Puppet calls

void RagdollFallBehaviour::OnInitiate() {
    Log::Info("AddFall");
    CharacterAnimation* animation = _characterAnimation.get();
    if (!animation) return;
    // Every later skin's body animation gets a fall state of its own.
    animation->AddExternalState(*this, [this](CharacterAnimation& target) {
        auto fall = std::make_unique<Fall>(target, *this);
        // Ownership leaves with the returned unique_ptr and only a raw pointer stays here. Both
        // members therefore refer to the animation the factory last ran for.
        _fall = fall.get();
        _characterAnimation = Ref<CharacterAnimation>(&target);
        return fall;
    });
}

void RagdollFallBehaviour::OnActivate() {
    SmoothActivate(++_activation).Forget(this);
}

Task<> RagdollFallBehaviour::SmoothActivate(int generation) {
    timer = 0;
    endTriggered = false;
    Log::Info("SetFall");
    // Without a built Fall state or a started animation only the animation part is skipped; the
    // muscles below are released all the same.
    if (CharacterAnimation* animation = _characterAnimation.get(); animation && _fall && animation->started())
        animation->BodyStateMachine.Enter<Fall>();
    Puppet* owner = puppet();
    if (!owner) co_return;
    for (Muscle& muscle : owner->muscles()) {
        muscle.pinWeightMlp = 0;
        if (Rigidbody* body = muscle.rigidbody.get()) {
            // Pins drop to zero at once, so the body is given its mapped motion here to carry on
            // with it instead of starting from whatever velocity it had.
            body->SetVelocity(muscle.mappedVelocity);
            body->SetAngularVelocity(muscle.mappedAngularVelocity);
        }
    }
    // Over one second the pins stay out and the mapping comes in.
    float fader = 0;
    // The loop ends on elapsed time, not on the weights: from a mapping weight of 0, a
    // blendMappingSpeed of 1 reaches about full mapping, while 0.5 stops near half.
    while (fader < 1) {
        co_await NextFrame{};
        // The behaviour may have been switched off or restarted during the wait, and the puppet
        // may be gone, so both are checked again before any muscle is touched.
        if (generation != _activation || !isActive()) co_return;
        owner = puppet();
        if (!owner) co_return;
        float dt = Time::deltaTime();
        fader += dt;
        for (Muscle& muscle : owner->muscles()) {
            muscle.pinWeightMlp = Mathf::Max(0.0f, muscle.pinWeightMlp - dt);
            muscle.mappingWeightMlp = Mathf::Min(1.0f, muscle.mappingWeightMlp + dt * blendMappingSpeed);
        }
    }
}

void RagdollFallBehaviour::OnDeactivate() {
    // Changes the number without starting a fade, which makes a waiting SmoothActivate return at
    // its next check.
    ++_activation;
}

void RagdollFallBehaviour::OnReactivate() {
    // Only the settling clock starts over; the fade and the animation state are left alone.
    timer = 0;
    endTriggered = false;
}

void RagdollFallBehaviour::OnResurrect() {
    if (Puppet* owner = puppet()) {
        for (Muscle& muscle : owner->muscles())
            muscle.pinWeightMlp = 0;
    }
}

void RagdollFallBehaviour::OnMuscleReconnected(Muscle& muscle) {
    // Gives the muscle full strength and mapping but no pin, the same pin and mapping weights that
    // a completed fade leaves.
    muscle.muscleDamperMlp = 1;
    muscle.mappingWeightMlp = 1;
    muscle.muscleWeightMlp = 1;
    muscle.maxForceMlp = 1;
    muscle.pinWeightMlp = 0;
}

void RagdollFallBehaviour::OnPhysicsStep(float dt) {
    // A value of -1 has every bit set. The flag keeps the warning from being logged on every
    // physics step.
    if (raycastLayers.value == -1 && !_warnedNoLayers) {
        // Every layer includes the ragdoll's own bones.
        Log::Warning(fmt::format("{}: the fall behaviour has no layers to raycast to", gameObject().name()));
        _warnedNoLayers = true;
    }
    Puppet* owner = puppet();
    if (!owner || owner->muscles().empty()) return;
    Muscle& first = owner->muscles().front();
    Rigidbody* body = first.rigidbody.get();
    if (!body) return;
    Transform* root = owner->targetRoot.get();
    Vector3 up = root ? root->up() : Vector3::up;

    RaycastHit hit;
    // No ground within 100 units gives infinity, which exceeds any finite writheHeight and so
    // counts as falling.
    float height =
        Physics::Raycast(body->position(), -up, hit, 100, raycastLayers, QueryTriggerInteraction::Ignore)
            ? hit.distance
            : Mathf::Infinity;
    float target = 0;
    // With the defaults, a body 5 units up, or one rising at 2 units per second, heads for 1; one
    // lying at 0.3 heads for 0. At blendSpeed 3 the whole way takes a third of a second.
    if (height > writheHeight || Vector3::Dot(body->velocity(), up) > writheYVelocity) target = 1;
    _fallBlend = Mathf::MoveTowards(_fallBlend, target, blendSpeed * dt);

    timer += dt;
    if (!endTriggered && canEnd && timer >= minTime && !owner->isBlending() &&
        body->velocity().Magnitude() < maxEndVelocity) {
        // Set before the trigger, so a listener that reactivates the behaviour and clears the flag
        // does not have that undone afterwards.
        endTriggered = true;
        onEnd.Trigger(*owner);
    }
}

void RagdollFallBehaviour::OnAfterFrame(float) {
    Puppet* owner = puppet();
    if (!owner || owner->muscles().empty()) return;
    Muscle& first = owner->muscles().front();
    Rigidbody* body = first.rigidbody.get();
    Transform* root = owner->targetRoot.get();
    Transform* target = first.target.get();
    if (!body || !root || !target) return;
    // While the mapping is still fading in, the visible pose is partly the animated one, and
    // moving the root would drag that part along.
    if (first.mappingWeightMlp < 1 || body->isKinematic() || owner->isBlending()) return;
    // The animated character follows the lying body, standing on the ground under it.
    root->SetPosition(root->position() + (first.position() - target->position()));
    GroundTarget(raycastLayers);
}

} // namespace Korvane
