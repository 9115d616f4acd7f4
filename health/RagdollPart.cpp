/*
 * Runs one ragdoll bone: its physics state, its damage and the knock-downs it causes. Impacts and
 * weapon hits both drain the bone's own health, tint its meshes and go on through the controller
 * to the body's Health. A collision settles damage first and only then looks at whether the
 * striker topples the body. Init has to come first, since both hit paths return at once without a
 * controller.
 */
#include "health/RagdollPart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "health/BoneRenderersColorHelper.h"
#include "health/Health.h"
#include "health/RagdollController.h"

#include <algorithm>
#include <cmath>

namespace Korvane {

void RagdollPart::Awake() {
    // Out of play until the controller brings the bone in; a bone first woken after that (a
    // skin put on while the character was hidden, riding the titan) keeps its collider, or
    // its ragdoll would fall through the floor.
    if (_collider && !_controller) _collider->SetEnabled(false);
    // Kill overwrites the layer, so Reinit relies on this copy, taken while the bone is still on
    // its own layer.
    _defaultLayer = gameObject().layer();
}

void RagdollPart::Start() {
    for (auto& renderer : _renderers) {
        if (!renderer) continue;
        for (const MaterialPtr& material : renderer->materials())
            material->SetColor(_defaultColor);
    }
}

void RagdollPart::Init(RagdollController& controller) {
    _controller = Ref<RagdollController>(&controller);
    if (_collider) _collider->SetEnabled(true);
    _health = _maxHealth;
}

void RagdollPart::Activate() {
    if (!_rigidbody) return;
    _rigidbody->SetKinematic(false);
    _rigidbody->SetUseGravity(true);
}

void RagdollPart::Deactivate() {
    if (!_rigidbody) return;
    _rigidbody->SetKinematic(true);
    _rigidbody->SetUseGravity(false);
}

void RagdollPart::Kill() {
    gameObject().SetLayer(kIgnoreLayer);
    if (_rigidbody) _rigidbody->SetKinematic(true);
    if (_collider) _collider->SetEnabled(false);
}

// The body stays kinematic after this; Activate is what makes it dynamic again.
void RagdollPart::Reinit() {
    gameObject().SetLayer(_defaultLayer);
    if (_collider) _collider->SetEnabled(true);
}

void RagdollPart::Grab(bool flag) {
    if (RagdollController* controller = _controller.get()) controller->Grab(flag);
}

void RagdollPart::OnCollisionEnter(const Collision& collision) {
    RagdollController* controller = _controller.get();
    if (!controller) return;
    // The damage and ragdoll calls below run event handlers that may destroy this bone; this
    // reference tells afterwards whether it still exists.
    Ref<RagdollPart> self(this);

    const float impulse = collision.impulse.Magnitude();
    const float speed = collision.relativeVelocity.Magnitude();
    if (impulse > _minDetectedImpact && speed > _minDamageVelocity) {
        Health* health = controller->Health.get();
        // This return skips the knock-down below as well as the damage.
        if (health && health->IsInvul) return;
        // Capped at what the bone has left: an impulse of 20.7 at multiplier 1 gives 20, but a
        // bone with 12 left loses and passes on 12. The next impact then gives 0.
        const int damage = std::min(TruncToInt(impulse * _damageMultiplier), _health);
        _health -= damage;
        if (!_renderers.empty() && _maxHealth > 0)
            ShowDamage(static_cast<float>(_health) / static_cast<float>(_maxHealth));
        // Must be tested before the calls below set LastDamageTime to now, or the gap would be 0.
        // The time is shared by the controller's bones: after a hit at 10 s, one at 11.5 s is
        // silent and one at 12.5 s plays.
        if (_damageFeedback && Time::time() - controller->LastDamageTime > _specificFeedbackDeadzone)
            _damageFeedback->Play();
        if (damage > 0) {
            controller->ApplyDamage(damage, transform().position());
        } else {
            // A spent bone still refreshes the time, so a run of impacts on it keeps the feedback
            // quiet.
            controller->UpdateLastDamage();
        }
        // A death may have handed the body to the ragdoll, or taken it away.
        if (!self || !_controller) return;
    }

    Rigidbody* striker = collision.rigidbody;
    if (!IsAlive(striker)) return;
    if (speed > _minRagdollVelocity) {
        const Vector3 boneVelocity = _rigidbody ? _rigidbody->velocity() : Vector3::zero;
        // If the ragdoll is already active the controller returns at once, and further strikes
        // leave the velocities alone.
        controller->StartRagdoll(striker, collision.relativeVelocity - boneVelocity);
        return;
    }
    // A slow approach can still topple the body when the striker is heavy and turning, so that its
    // contact point moves faster than its centre.
    if (striker->mass() <= _heavyStrikerMass || collision.contacts.empty()) return;
    const Vector3 pointVelocity = striker->GetPointVelocity(collision.contacts.front().point);
    if (pointVelocity.Magnitude() <= _minRagdollVelocity) return;
    controller->StartRagdoll();
    // The push follows StartRagdoll because a kinematic body does not respond to forces, and
    // StartRagdoll makes the bones dynamic.
    if (self && _rigidbody) _rigidbody->AddForce(pointVelocity, ForceMode::Impulse);
}

void RagdollPart::ApplyDamage(int damage, GameObject* source, const Vector3& sourcePosition) {
    RagdollController* controller = _controller.get();
    if (!controller) return;
    Health* health = controller->Health.get();
    if (health && health->IsInvul) return;
    // The fraction is cut off: 25 at a multiplier of 1.5 gives 37. A bone with 10 left drops to 0,
    // yet the controller still gets 37.
    damage = TruncToInt(static_cast<float>(damage) * _weaponDamageMultiplier);
    _health = std::max(0, SatSub(_health, damage));
    if (!_renderers.empty() && _maxHealth > 0)
        ShowDamage(static_cast<float>(_health) / static_cast<float>(_maxHealth));
    controller->ApplyDamage(damage, transform().position());
    if (Health* body = controller->Health.get()) body->SetDamageSource(source, sourcePosition);
}

void RagdollPart::ShowDamage(float ratio) {
    if (_maxHealth <= 0 || !std::isfinite(ratio)) return;
    // A new hit's tint replaces the last one, together with the fade it had pending.
    for (Tween& tween : _tints)
        tween.Kill();
    _tints.clear();
    const Color tint = BoneRenderersColorHelper::Gradient().Evaluate(ratio);
    for (auto& rendererRef : _renderers) {
        Renderer* renderer = rendererRef.get();
        if (!renderer) continue;
        for (const MaterialPtr& material : renderer->materials()) {
            // Held weakly so that a pending tween neither keeps a destroyed material alive nor
            // writes to it.
            std::weak_ptr<Material> weak = material;
            _tints.push_back(Tweens::To<Color>(
                                 [weak] {
                                     auto m = weak.lock();
                                     return m ? m->color() : Color();
                                 },
                                 [weak](Color c) {
                                     if (auto m = weak.lock()) m->SetColor(c);
                                 },
                                 tint, 0.1f)
                                 .SetTarget(*renderer));
            // Fades only the alpha, over 1 s after a 3 s delay, long after the 0.1 s colour tween
            // has ended, so the two do not fight over the colour.
            _tints.push_back(Tweens::To<float>(
                                 [weak] {
                                     auto m = weak.lock();
                                     return m ? m->color().a : 0.0f;
                                 },
                                 [weak](float alpha) {
                                     if (auto m = weak.lock()) m->SetColor(m->color().WithAlpha(alpha));
                                 },
                                 0.0f, 1.0f)
                                 .SetDelay(_showDelay)
                                 .SetTarget(*renderer));
        }
    }
}

} // namespace Korvane
