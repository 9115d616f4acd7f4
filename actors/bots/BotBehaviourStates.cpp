#include "actors/bots/BotBehaviourStates.h"

#include "actors/bots/AttentionPoints.h"
#include "actors/bots/BotMovement.h"
#include "actors/bots/BotRotation.h"
#include "actors/bots/combat/BotAggression.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/Health.h"

namespace Korvane::Bots {

// Walking: between random attention points at walking speed, hovering.

void BotBehaviour::WalkState::Enter() {
    BotBehaviour& bot = Initializer;
    if (Animator* animator = bot._animator.get()) animator->SetEnabled(true);
    if (BotMovement* movement = bot._movement.get()) {
        movement->ActivateNavigation();
        movement->MoveToRandomPoint();
    }
    if (AnimationPlayer* mixer = bot._animationMixer.get(); mixer && bot._onGroundState)
        mixer->Play(bot._onGroundState, bot._onGroundMixer);
    if (Transform* skin = bot._skinT.get()) skin->SetLocalRotation(Quaternion::identity);
}

void BotBehaviour::WalkState::Run() {
    Initializer.WalkStep();
}

void BotBehaviour::WalkState::RunFixed() {
    Initializer.HoverProcessing();
}

// Fighting back: the charge is the aggression's own (its rate is the weapon's); this state
// only keeps the bot standing, facing the target and charging every frame.

void BotBehaviour::AgressionState::Enter() {
    BotBehaviour& bot = Initializer;
    if (AnimationPlayer* mixer = bot._animationMixer.get(); mixer && bot._onGroundState)
        mixer->Play(bot._onGroundState, bot._onGroundMixer);
    // The agent would turn the body along its path: the bot stands and turns by itself.
    if (BotMovement* movement = bot._movement.get()) {
        movement->StandStill();
        movement->DeactivateNavigation();
    }
}

void BotBehaviour::AgressionState::Run() {
    BotBehaviour& bot = Initializer;
    BotAggression* aggression = bot._aggression.get();
    Transform* target = aggression ? aggression->Target.get() : nullptr;
    Health* victim = target ? target->gameObject().GetComponentInParent<Health>() : nullptr;
    if (!target || !target->gameObject().activeInHierarchy() || (victim && victim->IsDead)) {
        if (aggression) aggression->Target = {};
        bot.StateMachine.Enter<WalkState>();
        return;
    }
    Vector3 toward = target->position() - bot.transform().position();
    toward.y = 0;
    if (toward.SqrMagnitude() > 1e-6f) {
        Quaternion facing = Quaternion::RotateTowards(
            bot.transform().rotation(), Quaternion::LookRotation(toward), kTurnSpeed * Time::deltaTime());
        if (Rigidbody* body = bot._rigidbody.get())
            body->MoveRotation(facing);
        else
            bot.transform().SetRotation(facing);
    }
    aggression->PrepareToShoot();
}

void BotBehaviour::AgressionState::RunFixed() {
    BotBehaviour& bot = Initializer;
    bot.HoverProcessing();
    // No agent steers the body here and nothing rubs it: the bot brakes to a stand by itself,
    // or it would glide on at the pace it walked in at (or a push gave it) while it fights.
    if (Rigidbody* body = bot._rigidbody.get(); body && !body->isKinematic()) {
        const Vector3 v = body->velocity();
        body->SetVelocity(Vector3(v.x * (1 - kBraking), v.y, v.z * (1 - kBraking)));
    }
}

// Falling: navigation off, the body steered by hand until the hover finds ground.

void BotBehaviour::FallState::Enter() {
    BotBehaviour& bot = Initializer;
    AnimationPlayer* mixer = bot._animationMixer.get();
    if (mixer && bot._fall.IsValid()) {
        if (!_fallStateKeep) {
            _fallState = &mixer->Play(bot._fall);
            _fallStateKeep = _fallState->shared_from_this();
        } else {
            mixer->Play(_fallStateKeep, bot._fall);
        }
    }
    if (BotMovement* movement = bot._movement.get()) movement->DeactivateNavigation();
}

void BotBehaviour::FallState::RunFixed() {
    BotBehaviour& bot = Initializer;
    AnimationPlayer* mixer = bot._animationMixer.get();
    if (mixer && _fallStateKeep && mixer->currentState() != _fallStateKeep.get())
        mixer->Play(_fallStateKeep, bot._fall);
    if (BotMovement* movement = bot._movement.get()) movement->MoveBodyManually(_walkSpeed);
    bot.HoverProcessing();
    if (bot.IsGrounded) bot.StateMachine.Enter<WalkState>();
}

// Looking: stands and faces the look target (nothing enters it yet).

void BotBehaviour::LookState::Enter() {
    BotBehaviour& bot = Initializer;
    if (AnimationPlayer* mixer = bot._animationMixer.get(); mixer && bot._onGroundState)
        mixer->Play(bot._onGroundState, bot._onGroundMixer);
}

void BotBehaviour::LookState::Run() {
    BotBehaviour& bot = Initializer;
    bot.LookStep();
    if (Transform* target = bot._lookTarget.get(); target && bot._rotation) {
        Vector3 direction = target->position() - bot.transform().position();
        direction.y = 0;
        bot._rotation->Rotate(direction);
    }
}

// Fleeing: to the attention point farthest from the attacker, at running speed.

void BotBehaviour::RunawayState::Enter() {
    BotBehaviour& bot = Initializer;
    if (AnimationPlayer* mixer = bot._animationMixer.get(); mixer && bot._onGroundState)
        mixer->Play(bot._onGroundState, bot._onGroundMixer);
    if (BotMovement* movement = bot._movement.get()) {
        const Vector3 from = RunawayFrom ? RunawayFrom->transform().position() : bot.transform().position();
        if (Transform* point = AttentionPoints::GetFarest(from)) {
            movement->MoveTo(*point);
        } else {
            // Nowhere to go: the bot arrives where it stands and walks on.
            movement->StandStill();
        }
        movement->ActivateNavigation();
    }
}

void BotBehaviour::RunawayState::Run() {
    Initializer.RunawayStep();
}

void BotBehaviour::RunawayState::RunFixed() {
    Initializer.HoverProcessing();
}

// Disabled: the ragdoll has the body (or the building tool's preview holds it).

void BotBehaviour::DisabledState::Enter() {
    BotBehaviour& bot = Initializer;
    if (BotMovement* movement = bot._movement.get()) movement->DeactivateNavigation();
    if (Animator* animator = bot._animator.get()) animator->SetEnabled(false);
}

void BotBehaviour::DisabledState::Run() {
    BotBehaviour& bot = Initializer;
    Transform* hips = bot._hips.get();
    if (!hips) return;
    bot.transform().SetPosition(hips->position() - Vector3::up);
    // The hovering body waits beside its ragdoll; it must not gather a fall of its own
    // that it would carry into the stand-up.
    if (Rigidbody* body = bot._rigidbody.get(); body && !body->isKinematic())
        body->SetVelocity(Vector3::zero);
}

void BotBehaviour::DisabledState::Exit() {
    BotBehaviour& bot = Initializer;
    // Moved while the hips still lie apart from the body, so they stay where they lie; a
    // frozen world leaves the ragdoll down, but the body must not stay inside the floor.
    bot.StandOnGroundUnderHips();
    if (GlobalFreezer::IsFreezed()) return;
    bot.ResetRagdollParent();
    if (Transform* hips = bot._hips.get()) hips->SetPosition(hips->position() + Vector3::up * 2);
    if (AnimationPlayer* mixer = bot._animationMixer.get(); mixer && bot._standUp.IsValid())
        mixer->Play(bot._standUp);
    if (Animator* animator = bot._animator.get()) {
        animator->SetEnabled(true);
        animator->SetSpeed(1);
    }
}

} // namespace Korvane::Bots
