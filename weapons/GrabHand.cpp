/*
 * Picks up the rigid body the camera looks at, carries it and throws it, driven by the hit button.
 * A press with empty hands opens a search that LateUpdate repeats until Grab takes a body or the
 * button is let go; from then on LateUpdate moves the body each frame through Carry. A press with
 * a body in hand arms the throw, and the release fires it. Throws and drops alike end in Release,
 * which frees the body at once but leaves layers to RestoreLayers.
 */
#include "weapons/GrabHand.h"

#include "character/camera/CameraLookPoint.h"
#include "character/animation/WeaponAnimationSystem.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "foundation/camera/AimTargetNoLock.h"
#include "foundation/time/GlobalFreezer.h"
#include "foundation/render/SetupHighlight.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "interface/controls/HitButtonSettings.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/Explosible.h"
#include "world/triggers/ToolgunInteraction.h"

namespace Korvane {

namespace {

// The outline needs the scene's highlight; without one the body is simply not outlined.
void Outline(const std::vector<Renderer*>& renderers) {
    if (SetupHighlight::Instance()) SetupHighlight::SetRenderers(renderers);
}
void ClearOutline() {
    if (SetupHighlight::Instance()) SetupHighlight::ClearRenderers();
}

} // namespace

void GrabHand::Caption(const std::string& text) {
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck()) button->OverrideText(text);
}

void GrabHand::OnEnable() {
    _t = Ref<Transform>(&transform());
    Caption(_grabText);
}

void GrabHand::OnDisable() {
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck()) {
        button->ResetSprite();
        button->ResetText();
    }
}

void GrabHand::Setup(CharacterWeaponController& controller) {
    _weaponAnimationSystem = controller.WeaponAnimationSystem;
    WeaponAnimationSystem* layer = _weaponAnimationSystem.get();
    if (AnimationPlayer* mixer = layer ? layer->AnimationMixer.get() : nullptr) {
        _AimWeight = AnimatedFloat(*mixer, "AimWeight");
        _AimSpineWeight = AnimatedFloat(*mixer, "AimSpineWeight");
    }
}

void GrabHand::HitStart() {
    // A grab already under way takes no second body.
    if (_grabbing) return;
    // The press decides what its release will do: with a body in hand it throws, with none it only
    // ends the search, so letting go after a pickup keeps the body.
    if (_linkedRB) {
        _isReadyToThrow = true;
    } else {
        _isReadyToThrow = false;
        _linkSearch = true;
    }
}

void GrabHand::HitEnd() {
    _linkSearch = false;
    for (const Ref<ParticleSystem>& effect : Effects) {
        if (ParticleSystem* p = effect.get()) p->Stop();
    }
    if (_isReadyToThrow) Throw(true).Forget(this);
}

void GrabHand::HitIterrupt() {
    // Throw(false) waits for nothing before it reaches Release, which clears _isReadyToThrow, so
    // the HitEnd after it does not throw. Called first, HitEnd would start a real throw on an
    // armed hand.
    Throw(false).Forget(this);
    HitEnd();
}

void GrabHand::Deselect() {
    if (_linkedRB) {
        Release(CarryVelocity());
        RestoreLayers();
    }
    AbstractWeapon::Deselect();
}

void GrabHand::OnDestroy() {
    // A throw whose layer restore was still waiting gives the layers back now.
    RestoreLayers();
}

void GrabHand::LateUpdate() {
    if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get()) {
        // A weight of 0.01 or less counts as off, so an animation that fades to almost zero still
        // ends the override.
        if (_AimWeight.Value() > 0.01f || _AimSpineWeight.Value() > 0.01f) {
            layer->AimSetEnableManually(true);
            if (AimIK* right = layer->RightIkAim.get()) right->weight = 0;
            if (AimIK* spine = layer->SpineIkAim.get()) spine->weight = 0;
        } else {
            layer->AimSetEnableManually(false);
        }
    }
    // _holding with an empty _linkedRB can only mean a destroyed body: Release clears both, and
    // Grab sets both with no wait in between.
    if (_holding && !_linkedRB) ForgetLostBody();
    if (_linkedRB) {
        Carry();
    } else if (_linkSearch) {
        Search();
    }
}

void GrabHand::Carry() {
    Transform* body = _linkedT.get();
    Transform* aim = AimTransform.get();
    Transform* hand = _t.get();
    if (!body || !aim || !hand) return;
    const Vector3 aimPosition = aim->position();
    Vector3 target = aimPosition;
    // Each frame closes 40% of the gap. With no grab offset, a body 1 m away is left at 0.6, 0.36,
    // 0.22, 0.13 and 0.08 m; the last is under 0.1, so from the next frame it sits on the aim.
    if (!_isFullLinked) {
        target = Vector3::Lerp(body->position(), aimPosition, kLinkLerp);
        if (Vector3::Distance(target, aimPosition) < kFullLinkDistance) _isFullLinked = true;
    }
    body->SetRotation(hand->rotation() * _relativeRotation);
    const Vector3 old = body->position();
    const Vector3 next = target - body->TransformVector(_targetLocalOffset) * 0.2f;
    _deltaPos = next - old;
    _lastDt = Time::deltaTime();
    body->SetPosition(next);
}

void GrabHand::Search() {
    Collider* looked = CameraLookPoint::LookAtCollider->get();
    Rigidbody* body = looked ? looked->attachedRigidbody() : nullptr;
    // A refused target leaves _linkSearch set, so the search goes on next frame and the aim can
    // sweep onto a body with the button held.
    if (!body || body->gameObject().layer() == kPlayAreaLayer) return;
    // Without an aim target the body's own position stands in, which makes the grab offset zero.
    Transform* point = AimTargetNoLock::T();
    Grab(Ref<Rigidbody>(body), point ? point->position() : body->position()).Forget(this);
}

Vector3 GrabHand::CarryVelocity() const {
    // No carry step yet in this hold, or a frame of zero time: the body just lets go.
    if (_lastDt <= 0) return Vector3::zero;
    // A step of 0.05 m in a 0.02 s frame gives 2.5 m/s.
    return _deltaPos / _lastDt;
}

Task<> GrabHand::Grab(Ref<Rigidbody> rb, Vector3 pos) {
    if (!rb) co_return;
    // Both flags change before the wait: _grabbing blocks a new press, and the cleared search
    // keeps LateUpdate from starting a second Grab.
    _grabbing = true;
    _linkSearch = false;
    _isFullLinked = false;
    _deltaPos = Vector3::zero;
    _lastDt = 0;
    // Stored in the body's own space, so the grip point stays right if the body moves or turns
    // during the delay.
    _targetLocalOffset = rb->transform().InverseTransformPoint(pos);
    if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get())
        layer->PlayWeaponAnimation(_grabThrowMask, _grabStartClip, false);
    co_await Delay(_grabDelayMs);
    Rigidbody* body = rb.get();
    RagdollPart* part = body ? body->gameObject().GetComponent<RagdollPart>() : nullptr;
    RagdollController* ragdoll = part ? part->ragdollController() : nullptr;
    // Gone meanwhile, or a bone that belongs to no ragdoll: nothing is picked up.
    if (!body || (part && !ragdoll)) {
        _grabbing = false;
        co_return;
    }
    if (FeedbackPlayer* feedback = _grabFeedback.get()) feedback->Play();
    // The body's rotation as seen from the hand. About one axis, a hand at 30 and a body at 90
    // degrees store 60; once the hand turns to 50, Carry sets the body to 110.
    _relativeRotation = Quaternion::Inverse(transform().rotation()) * body->transform().rotation();
    _linkedRB = rb;
    _linkedT = Ref<Transform>(&body->transform());
    // Must be read before the next line overwrites it.
    _oldRBLayer = body->gameObject().layer();
    body->gameObject().SetLayer(kGrabbedLayer);
    std::vector<Renderer*> renderers;
    // Release empties _linkedBodies but not the colliders, so entries of the former body could
    // still be here.
    _linkedColliders.clear();
    _linkedBodies.clear();
    // A ragdoll leaves _linkedColliders empty, since Release reaches its bones through the
    // controller.
    if (part) {
        part->Grab(true);
        ragdoll->gameObject().GetComponentsInChildren<Renderer>(renderers, true);
        for (const Ref<RagdollPart>& bone : ragdoll->RagdollParts()) {
            if (!bone) continue;
            if (Rigidbody* boneBody = bone->rigidbody()) _linkedBodies.emplace_back(boneBody);
            if (Collider* collider = bone->collider()) collider->gameObject().SetLayer(kGrabbedLayer);
        }
    } else {
        body->gameObject().GetComponentsInChildren<Renderer>(renderers, true);
        Tweens::Scale(body->transform(), kCarriedScale, 0.3f);
        std::vector<Collider*> colliders;
        body->gameObject().GetComponentsInChildren<Collider>(colliders, true);
        for (Collider* collider : colliders) {
            _linkedColliders.emplace_back(collider);
            collider->gameObject().SetLayer(kGrabbedLayer);
        }
    }
    body->SetKinematic(true);
    Outline(renderers);
    if (auto* interaction = body->gameObject().GetComponent<ToolgunInteraction>()) interaction->Interact();
    body->SetUseGravity(false);
    Caption(_throwText);
    _holding = true;
    _grabbing = false;
    co_await Delay(200);
    if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get())
        layer->PlayWeaponAnimation(_holdMask, _grabLoopClip, false);
}

Task<> GrabHand::Throw(bool shouldThrow) {
    if (shouldThrow) {
        if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get())
            layer->PlayWeaponAnimation(_grabThrowMask, _throwClip, true);
        co_await Delay(300);
        if (FeedbackPlayer* feedback = _throwFeedback.get()) feedback->Play();
    } else if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get()) {
        layer->StopLayer();
    }
    // Checked only after the wait: during those 300 ms LateUpdate keeps carrying, and the body may
    // be destroyed or dropped by Deselect.
    if (_linkedRB) {
        Vector3 velocity = CarryVelocity();
        if (shouldThrow) {
            const Vector3 from = AimTransform ? AimTransform->position() : transform().position();
            // The farther the target, the harder the throw: 10 m away with a _forceLimit of 2
            // gives 20 m/s.
            velocity = (AimTargetNoLock::Pos() - from) * _forceLimit;
        }
        Release(velocity);
        co_await Delay(100);
        RestoreLayers();
    }
    Caption(_grabText);
    if (WeaponAnimationSystem* layer = _weaponAnimationSystem.get()) layer->AimSetEnableManually(false);
}

void GrabHand::Release(const Vector3& velocity) {
    Rigidbody* body = _linkedRB.get();
    if (!body) return;
    body->SetUseGravity(true);
    body->SetKinematic(false);
    // A world frozen meanwhile gives the body back dynamic, not the kinematic it was carried as.
    GlobalFreezer::SetUnfreezeData(*body, GlobalFreezer::RbUnfreezeData{false});
    Tweens::Scale(body->transform(), 1.0f, 0.5f).SetDelay(0.1f);
    if (auto* explosive = body->gameObject().GetComponent<Explosible>()) explosive->SetDelay(0);

    std::vector<RagdollPart*> parts;
    body->gameObject().GetComponentsInParent<RagdollPart>(parts);
    // Bones get their layer back here at once; a plain body's colliders are handed to _restore
    // below and wait for RestoreLayers.
    if (!parts.empty()) {
        if (RagdollController* ragdoll = parts.front()->ragdollController()) {
            for (const Ref<RagdollPart>& bone : ragdoll->RagdollParts()) {
                if (Collider* collider = bone ? bone->collider() : nullptr)
                    collider->gameObject().SetLayer(_oldRBLayer);
            }
        }
        for (RagdollPart* part : parts) {
            part->Grab(false);
            if (Rigidbody* boneBody = part->rigidbody()) boneBody->SetVelocity(velocity);
        }
    }
    body->SetVelocity(velocity);
    // Copied out before the links are cleared, because RestoreLayers runs when the hand no longer
    // refers to the body.
    _restore.body = _linkedRB;
    _restore.colliders = parts.empty() ? _linkedColliders : std::vector<Ref<Collider>>{};
    _restore.layer = _oldRBLayer;
    _restore.active = true;
    _linkedRB = {};
    _linkedT = {};
    _linkedBodies.clear();
    _holding = false;
    ClearOutline();
    _isReadyToThrow = false;
}

void GrabHand::RestoreLayers() {
    // Throw, Deselect and OnDestroy can each get here after one Release; the flag lets the first
    // call do the work and turns the others into nothing.
    if (!_restore.active) return;
    _restore.active = false;
    for (const Ref<Collider>& collider : _restore.colliders) {
        if (Collider* c = collider.get()) c->gameObject().SetLayer(_restore.layer);
    }
    if (Rigidbody* body = _restore.body.get()) body->gameObject().SetLayer(_restore.layer);
    _restore = {};
}

void GrabHand::ForgetLostBody() {
    // Stands in for Release when there is no body left to free: only colliders that outlived it
    // get their layer back.
    for (const Ref<Collider>& collider : _linkedColliders) {
        if (Collider* c = collider.get()) c->gameObject().SetLayer(_oldRBLayer);
    }
    _linkedColliders.clear();
    _linkedBodies.clear();
    _linkedT = {};
    _holding = false;
    _isReadyToThrow = false;
    ClearOutline();
    Caption(_grabText);
}

} // namespace Korvane
