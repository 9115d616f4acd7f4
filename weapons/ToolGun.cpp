/*
 * Catches a rigid body with a ray along the aim and drags it at an adjustable distance while the
 * hit button is held. HitStart only opens a search; FixedUpdate casts until CreateLink accepts a
 * body, then pulls it along through Drag, and LateUpdate bends the beam to it. HitEnd returns the
 * body to physics with the speed of its last drag step, while EndLostLink cleans up after a
 * vanished one. _linkedRange ties scrolling, obstacles and the beam's shape together.
 */
#include "weapons/ToolGun.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/render/SetupHighlight.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "interface/controls/HitButtonSettings.h"
#include "interface/controls/ScrollUI.h"
#include "world/building/BTS_Controller.h"
#include "world/triggers/ToolgunInteraction.h"

namespace Korvane {

namespace {
void Outline(const std::vector<Renderer*>& renderers) {
    if (SetupHighlight::Instance()) SetupHighlight::SetRenderers(renderers);
}
void ClearOutline() {
    if (SetupHighlight::Instance()) SetupHighlight::ClearRenderers();
}
} // namespace

void ToolGun::Awake() {
    _gameControls = GameControlsRef::Current();
    _mainTexHash = Material::PropertyToID("_MainTex");
    _noiseHash = Material::PropertyToID("_Noise");
}

void ToolGun::OnEnable() {
    _onBuild = Building::BTS_Controller::OnBuild->Add(this, [this](Transform* t) {
        if (t) FastLinkToTransform(*t);
    });
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck())
        button->OverrideText(_grabText);
}

void ToolGun::OnDisable() {
    Building::BTS_Controller::OnBuild->Remove(_onBuild);
    // Put away while holding (a weapon change): the body is dropped, not left kinematic and
    // outlined with the scroll control still up.
    if (_linked || _linkSearch) HitEnd();
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck()) {
        button->ResetSprite();
        button->ResetText();
    }
}

void ToolGun::Start() {
    _rayPositions.fill(Vector3::zero);
    const Vector3 start = _rayStart ? _rayStart->position() : transform().position();
    const Vector3 muzzle = _muzzle ? _muzzle->position() : start;
    _rayPositions[0] = start;
    for (size_t i = 1; i < _rayPositions.size(); ++i)
        _rayPositions[i] = muzzle;
    if (LineRenderer* line = _lineRenderer.get()) {
        line->SetPositions({_rayPositions.begin(), _rayPositions.end()});
        // Hidden again by the next frame's beam step while nothing is linked.
        line->SetEnabled(true);
    }
}

void ToolGun::HitStart() {
    _linkSearch = true;
    if (LineRenderer* line = _lineRenderer.get()) {
        line->SetPositionCount(static_cast<int>(_rayPositions.size()));
        line->SetEnabled(true);
    }
    for (const Ref<ParticleSystem>& effect : Effects)
        if (ParticleSystem* p = effect.get()) p->Play();
}

void ToolGun::HitEnd() {
    ScrollUI::SetEnabled(false);
    _linkSearch = false;
    for (const Ref<ParticleSystem>& effect : Effects)
        if (ParticleSystem* p = effect.get()) p->Stop();
    if (Rigidbody* body = _linkedRB.get()) {
        // A plain body gets back the kinematic state it had before the link; a ragdoll bone comes
        // back dynamic, whatever CreateLink saved.
        bool kinematic = _linkedKinematic;
        if (RagdollPart* part = body->gameObject().GetComponent<RagdollPart>()) {
            kinematic = false;
            body->SetKinematic(false);
            part->Grab(false);
        } else {
            body->SetKinematic(_linkedKinematic);
        }
        // A world frozen meanwhile gives the body back what it is now, not the kinematic it
        // was carried as.
        GlobalFreezer::SetUnfreezeData(*body, GlobalFreezer::RbUnfreezeData{kinematic});
        body->SetUseGravity(true);
        body->SetVelocity(_lastDt > 0 ? _deltaPos / _lastDt : Vector3::zero);
    }
    _linkedRB = {};
    _linkedBodies.clear();
    // HitEnd also closes a press that caught nothing, and then there is no outline of this gun's
    // to clear.
    if (_linked) ClearOutline();
    _linked = false;
    if (FeedbackPlayer* fb = _linkStartFB.get()) fb->Stop();
    if (FeedbackPlayer* fb = _linkEndFB.get()) fb->Play();
}

void ToolGun::CreateLink(Rigidbody& rb, const Vector3& pos) {
    RagdollPart* part = rb.gameObject().GetComponent<RagdollPart>();
    RagdollController* ragdoll = part ? part->ragdollController() : nullptr;
    // Leaves _linkSearch set, so the next fixed step casts again.
    if (part && !ragdoll) return;
    Transform* aim = AimTransform.get();
    _linkedRange = aim ? Vector3::Distance(aim->position(), pos) : 0;
    _linkedRB = Ref<Rigidbody>(&rb);
    // Read before the body is made kinematic below, or HitEnd would hand every plain body back as
    // kinematic.
    _linkedKinematic = rb.isKinematic();
    // A new link starts at rest: a release before its first drag step drops the body still.
    _deltaPos = Vector3::zero;
    _lastDt = 0;
    std::vector<Renderer*> renderers;
    _linkedBodies.clear();
    if (part) {
        part->Grab(true);
        ragdoll->gameObject().GetComponentsInChildren<Renderer>(renderers, true);
        // Drag needs these bodies so that the ragdoll's own limbs do not count as obstacles.
        for (const Ref<RagdollPart>& bone : ragdoll->RagdollParts())
            if (Rigidbody* boneBody = bone ? bone->rigidbody() : nullptr)
                _linkedBodies.emplace_back(boneBody);
    } else {
        rb.gameObject().GetComponentsInChildren<Renderer>(renderers, true);
    }
    rb.SetKinematic(true);
    Outline(renderers);
    if (auto* interaction = rb.gameObject().GetComponent<ToolgunInteraction>()) interaction->Interact();
    rb.SetUseGravity(false);
    _linkSearch = false;
    _linked = true;
    ScrollUI::SetEnabled(true);
    if (FeedbackPlayer* fb = _linkStartFB.get()) fb->Play();
}

void ToolGun::FixedUpdate() {
    if (_linked) {
        Rigidbody* body = _linkedRB.get();
        // A deactivated body counts as lost too. EndLostLink also clears the search, so another
        // link takes a new press.
        if (!body || !body->gameObject().activeInHierarchy()) {
            EndLostLink();
            return;
        }
        Drag();
    } else if (_linkSearch) {
        Search();
    }
}

void ToolGun::Search() {
    Transform* aim = AimTransform.get();
    if (!aim) return;
    RaycastHit hit;
    if (!Physics::Raycast(aim->position(), aim->forward(), hit, kRange, _layerMask.value,
                          QueryTriggerInteraction::Ignore))
        return;
    Rigidbody* body = hit.rigidbody.get();
    // A refusal keeps the search open, and the ray is cast again each fixed step while the button
    // is held.
    if (!body || body->gameObject().layer() == kPlayAreaLayer || body->mass() > kMaxMass) return;
    CreateLink(*body, hit.point);
}

void ToolGun::Drag() {
    Rigidbody* body = _linkedRB.get();
    Transform* aim = AimTransform.get();
    if (!body || !aim) return;
    const float step = Time::fixedDeltaTime();
    float scroll = 0;
    if (GameControls* controls = _gameControls.get()) scroll = controls->Player().Scroll().ReadValue<float>();
    // Scroll acts as a speed: a reading of 5 over a 0.02 s step moves the range by 0.1 before the
    // clamp.
    _linkedRange = Mathf::Clamp(_linkedRange + scroll * step, kMinRange, kRange);

    const Vector3 origin = aim->position();
    const Vector3 forward = aim->forward();
    const int count = Physics::RaycastNonAlloc(origin, forward, _hitResults, _linkedRange, _layerMask.value,
                                               QueryTriggerInteraction::Ignore);
    // The body and its bones are passed over, and the first other hit in the buffer ends the loop.
    // With a range of 8 and kMinRange below 5, a hit at 5 sets the range to 5, where it stays
    // after the obstacle is gone until scrolling raises it.
    for (int i = 0; i < count; ++i) {
        const RaycastHit& hit = _hitResults[static_cast<size_t>(i)];
        Rigidbody* other = hit.rigidbody.get();
        if (other == body) continue;
        // A hit without a rigid body leaves other null; testing that first keeps it from matching
        // a destroyed bone, which yields null as well.
        bool ownBone = false;
        for (const Ref<Rigidbody>& bone : _linkedBodies)
            ownBone = ownBone || (other && bone.get() == other);
        if (ownBone) continue;
        if (hit.distance > kMinRange && hit.distance < _linkedRange) _linkedRange = hit.distance;
        break;
    }

    // It is the body's origin that is drawn to this point on the ray, not the spot first hit.
    const Vector3 target = origin + forward * _linkedRange;
    const Vector3 old = body->transform().position();
    const Vector3 next = Vector3::Slerp(old, target, kDragLerp);
    // The move really made, not the gap still left, becomes the release velocity: 0.06 m in 0.02 s
    // gives 3 m/s.
    _deltaPos = next - old;
    _lastDt = Time::deltaTime();
    body->transform().SetPosition(next);
}

// Handles a link whose body is gone or inactive, so no physics state is given back and the end
// feedback is not played.
void ToolGun::EndLostLink() {
    ScrollUI::SetEnabled(false);
    _linkedRB = {};
    _linkedBodies.clear();
    _linked = false;
    _linkSearch = false;
    ClearOutline();
    if (FeedbackPlayer* fb = _linkStartFB.get()) fb->Stop();
}

void ToolGun::WriteBeam(const Vector3& body) {
    const Vector3 muzzle = _muzzle ? _muzzle->position() : transform().position();
    const Vector3 forward = AimTransform ? AimTransform->forward() : transform().forward();
    const float r = _linkedRange;
    _rayPositions[0] = _rayStart ? _rayStart->position() : muzzle;
    _rayPositions[1] = muzzle;
    // Each inner point starts on the aim line and is pulled to the body by a growing share, so the
    // beam leaves along the aim and curves over. With the muzzle at (0, 0), the aim along x, a
    // range of 10 and the body at (10, 2), the three points are (1.9, 0.2), (4, 0.5) and (8, 1.2).
    _rayPositions[2] = Vector3::Lerp(muzzle + forward * r * 0.1f, body, 0.1f);
    _rayPositions[3] = Vector3::Lerp(muzzle + forward * r * 0.2f, body, 0.25f);
    _rayPositions[4] = Vector3::Lerp(muzzle + forward * r * 0.5f, body, 0.6f);
    _rayPositions[5] = body;
    if (LineRenderer* line = _lineRenderer.get()) {
        line->SetPositionCount(static_cast<int>(_rayPositions.size()));
        for (size_t i = 0; i < _rayPositions.size(); ++i)
            line->SetPosition(static_cast<int>(i), _rayPositions[i]);
    }
}

void ToolGun::LateUpdate() {
    LineRenderer* line = _lineRenderer.get();
    Rigidbody* body = _linkedRB.get();
    // Testing the body as well covers one destroyed since the last fixed step, before FixedUpdate
    // has ended the link.
    if (!_linked || !body) {
        if (line) line->SetEnabled(false);
        return;
    }
    if (!line) return;
    line->SetEnabled(true);
    const Vector3 b = body->transform().position();
    WriteBeam(b);
    if (const MaterialPtr& material = line->material()) {
        material->SetTextureScale(_mainTexHash, Vector2(Length.x, Length.y));
        material->SetTextureScale(_noiseHash, Vector2(Length.z, Length.w));
    }
    const float d = AimTransform ? Vector3::Distance(AimTransform->position(), b) : 0;
    // Tiling follows the distance: 4 m with a _mainTextureLength of 0.5 sets x to 2, while y and w
    // are left alone.
    Length.x = d * _mainTextureLength;
    Length.z = d * _noiseTextureLength;
}

void ToolGun::FastLinkToTransform(Transform& t) {
    // A second build cuts off the flash still running; the new one plays the effects again and
    // stops them at its own end.
    if (_shortLinkRoutine) StopRoutine(_shortLinkRoutine);
    // The position is passed by value, so the routine does not need the transform to survive its
    // frames.
    _shortLinkRoutine = StartRoutine(ShortLinkRoutine(t.position()));
}

Routine ToolGun::ShortLinkRoutine(Vector3 targetPoint) {
    for (const Ref<ParticleSystem>& effect : Effects)
        if (ParticleSystem* p = effect.get()) p->Play();
    for (int frame = 0; frame < kFlashFrames; ++frame) {
        co_await EndOfFrame{};
        WriteBeam(targetPoint);
    }
    for (const Ref<ParticleSystem>& effect : Effects)
        if (ParticleSystem* p = effect.get()) p->Stop();
}

} // namespace Korvane
