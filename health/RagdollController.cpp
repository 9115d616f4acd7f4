#include "health/RagdollController.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Rigidbody.h"
#include "health/Health.h"
#include "health/IRagdollBones.h"
#include "health/RagdollPart.h"

namespace Korvane {

void RagdollController::Activate() {
    _onActivate.Invoke();
    IsActive = true;
}

void RagdollController::Deactivate() {
    _onDeactivate.Invoke();
    IsActive = false;
}

void RagdollController::Start() {
    StartRoutine(InitializeParts());
    if (Korvane::Health* health = Health.get()) {
        _onDeath =
            Subscription(health->OnDeath, health->OnDeath.Add(this, [this] { StartRagdoll(); }), health);
        _onReset =
            Subscription(health->OnReset, health->OnReset.Add(this, [this] { StopRagdoll(); }), health);
    }
}

void RagdollController::OnDestroy() {
    _onDeath.Reset();
    _onReset.Reset();
    // A body destroyed while down has its skeleton at the top of the scene, outside what is
    // destroyed with it: left there, the bones lay about for good and shoved every ragdoll
    // that came to lie beside them.
    if (Rigidbody* hips = _hips.get(); hips && !hips->transform().IsChildOf(transform()))
        Object::Destroy(hips->gameObject());
}

Routine RagdollController::InitializeParts() {
    co_await NextFrame{};
    for (auto& part : _ragdollParts) {
        if (!part) continue;
        part->Init(*this);
        part->Deactivate();
    }
    OnInitialized.Invoke();
    _isInited = true;
}

void RagdollController::Update() {
    if (_isGrabbed) return;
    if (_currentRagdollExitTime > 0) {
        _currentRagdollExitTime -= Time::deltaTime();
        return;
    }
    if (_mainBody && Vector3::Distance(_mainBody->position(), _position) < 0.2f) {
        StopRagdoll();
        OnForcedRagdollEnd.Invoke();
    } else {
        SampleMainBody();
    }
    _currentRagdollExitTime = 1;
}

void RagdollController::SampleMainBody() {
    if (_mainBody) _position = _mainBody->position();
}

void RagdollController::AttachFromHolder(IRagdollBones& holder) {
    _ragdollParts = holder.ragdollBones();
}

void RagdollController::AttachParts(GameObject& searchStart) {
    if (auto* holder = searchStart.GetComponentInChildren<IRagdollBones>()) {
        AttachFromHolder(*holder);
        return;
    }
    std::vector<RagdollPart*> found;
    searchStart.GetComponentsInChildren(found);
    _ragdollParts.assign(found.begin(), found.end());
}

bool RagdollController::StartRagdoll() {
    if (!_isInited || IsActive) return false;
    _onActivate.Invoke();
    IsActive = true;
    _currentRagdollExitTime = _ragdollExitTime;
    DetachHips();
    for (auto& part : _ragdollParts)
        if (part) part->Activate();
    OnRagdolled.Invoke(true);
    SampleMainBody();
    return true;
}

bool RagdollController::StartRagdoll(Rigidbody* body, const Vector3& velocity) {
    if (IsActive) return false;
    _onActivate.Invoke();
    IsActive = true;
    _currentRagdollExitTime = _ragdollExitTime;
    for (auto& part : _ragdollParts)
        if (part) part->Activate();
    DetachHips();
    OnRagdolled.Invoke(true);
    SampleMainBody();
    for (auto& part : _ragdollParts)
        if (part && part->rigidbody()) part->rigidbody()->SetVelocity(velocity);
    if (!_isWritingToRB) WriteVelocityAfterStep(Ref<Rigidbody>(body), velocity).Forget(this);
    return true;
}

Task<> RagdollController::WriteVelocityAfterStep(Ref<Rigidbody> body, Vector3 velocity) {
    _isWritingToRB = true;
    co_await NextFixedStep();
    if (body) body->SetVelocity(velocity);
    _isWritingToRB = false;
}

void RagdollController::StopRagdoll() {
    if (Health && Health->IsDead) return;
    EndRagdoll(true);
}

void RagdollController::ForceDisableRagdoll(bool worldPositionStays) {
    EndRagdoll(worldPositionStays);
}

void RagdollController::EndRagdoll(bool worldPositionStays) {
    bool loose = false;
    for (auto& part : _ragdollParts)
        if (part && part->rigidbody() && !part->rigidbody()->isKinematic()) loose = true;
    for (auto& part : _ragdollParts)
        if (part) part->Deactivate();
    // From here the animation poses the bones, and where nothing eases them from the pose they
    // lay in (a stop in the air, new legs, the respawn's snap back) they jump there in one
    // frame: kinematic, a jump of a metre is a sweep at 60 m/s through whatever lies against
    // the body, which flew off (and, striking the body back, threw it off the level). Out of
    // play until that step is past, as for a teleport.
    if (loose) SitOutTheJump().Forget(this);
    _onDeactivate.Invoke();
    IsActive = false;
    if (_hips) {
        Transform& hips = _hips->transform();
        hips.SetParent(_root.get(), worldPositionStays);
        // Snapped back (the respawn): the hips take their place under the root again. Their
        // world position kept as a local one would stand the skeleton as far again from the
        // root as the root is from the world's origin, where its kinematic bones sweep round
        // the body at hundreds of m/s as it turns.
        if (!worldPositionStays && _hipsPlaceKept && hips.parent() == _root.get())
            hips.SetLocalPositionAndRotation(_hipsLocalPosition, _hipsLocalRotation);
    }
    OnRagdolled.Invoke(false);
}

Task<> RagdollController::SitOutTheJump() {
    const int generation = ++_outOfPlay;
    std::vector<Ref<RagdollPart>> parts = _ragdollParts;
    for (auto& part : parts)
        if (part) part->Kill();
    co_await NextFixedStep();
    // Killed for good meanwhile, or taken out again by a teleport that brings them back itself.
    if (generation != _outOfPlay) co_return;
    for (auto& part : parts)
        if (part) part->Reinit();
}

void RagdollController::DetachHips() {
    if (!_hips) return;
    Transform& hips = _hips->transform();
    if (_root && hips.parent() == _root.get()) {
        _hipsLocalPosition = hips.localPosition();
        _hipsLocalRotation = hips.localRotation();
        _hipsPlaceKept = true;
    }
    hips.SetParent(nullptr, true);
}

void RagdollController::ToggleRagdoll() {
    if (IsActive) {
        StopRagdoll();
    } else {
        StartRagdoll();
    }
}

void RagdollController::KillRagdoll() {
    ++_outOfPlay;
    for (auto& part : _ragdollParts)
        if (part) part->Kill();
    SetEnabled(false);
}

void RagdollController::OnDespawn() {
    for (auto& part : _ragdollParts)
        if (part) part->Reinit();
    StopRagdoll();
}

void RagdollController::Grab(bool flag) {
    _isGrabbed = flag;
    if (flag) {
        StartRagdoll();
    } else {
        _currentRagdollExitTime = _ragdollExitTime;
    }
}

void RagdollController::ApplyDamage(int damage, const Vector3& position) {
    Korvane::Health* health = Health.get();
    if (!health || health->IsDead) return;
    LastDamageTime = Time::time();
    health->ApplyDamage(damage);
    if (_damageFeedback) _damageFeedback->Play(position, static_cast<float>(damage));
}

void RagdollController::UpdateLastDamage() {
    LastDamageTime = Time::time();
}

void RagdollController::SetZeroSpeed() {
    for (auto& part : _ragdollParts)
        if (part && part->rigidbody()) part->rigidbody()->SetVelocity(v3z);
}

void RagdollController::SetKinematic() {
    for (auto& part : _ragdollParts)
        if (part && part->rigidbody()) part->rigidbody()->SetKinematic(true);
}

Task<> RagdollController::TeleportAsync(Vector3 target) {
    // Out of play while they jump, so that nothing they pass through reacts.
    ++_outOfPlay;
    std::vector<Ref<RagdollPart>> parts = _ragdollParts;
    for (auto& part : parts)
        if (part) part->Kill();
    for (auto& part : parts)
        if (part) part->transform().SetPosition(target);
    co_await NextFrame{};
    for (auto& part : parts)
        if (part) part->Reinit();
}

} // namespace Korvane
