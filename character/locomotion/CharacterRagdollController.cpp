#include "character/locomotion/CharacterRagdollController.h"

#include "character/equipment/CharacterReferencesHolder.h"
#include "character/player/CharacterController.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "health/RagdollPart.h"

#include <algorithm>

namespace Korvane {

void CharacterRagdollController::Awake() {
    if (CharacterController* character = _characterController.get()) {
        auto& changed = character->OnSkinChanged;
        _skinChanged = Subscription(
            changed,
            changed.Add(this, [this](CharacterReferencesHolder& holder) { AttachFromHolder(holder); }),
            character);
    }
    _bonesInitialised =
        Subscription(OnInitialized, OnInitialized.Add(this, [this] { ResumeFallOnNewSkin(); }), this);
}

void CharacterRagdollController::ResumeFallOnNewSkin() {
    // The new skin's bones come kinematic; left so under a ragdoll that is still on, the body
    // would glide about on its capsule and never rest, and a death would find the ragdoll on
    // and start nothing.
    if (!IsActive) return;
    DetachHips();
    for (auto& part : _ragdollParts)
        if (part) part->Activate();
    SampleMainBody();
}

void CharacterRagdollController::Start() {
    AttachParts(gameObject());
    RagdollController::Start();
}

void CharacterRagdollController::OnDestroy() {
    RagdollController::OnDestroy();
    _skinChanged.Reset();
}

void CharacterRagdollController::AttachFromHolder(IRagdollBones& bones) {
    RagdollController::AttachFromHolder(bones);
    // A skin names the rest of its rig in the same record.
    auto* record = dynamic_cast<CharacterReferencesHolder*>(&bones);
    if (!record) return;
    CharacterReferencesHolder& holder = *record;
    _bodyIK = holder.BodyIK;
    _hips = holder.Hips;
    _root = holder.Root;
    if (_camera) _camera->SetFollow(holder.Spine.get());
    // The new skin's bones are initialised (and made kinematic) a frame later.
    StartRoutine(InitializeParts());
}

bool CharacterRagdollController::StartRagdoll() {
    bool started = RagdollController::StartRagdoll();
    if (started) {
        CanExit = false;
        AfterStart().Forget(this);
    }
    return started;
}

bool CharacterRagdollController::StartRagdoll(Rigidbody* body, const Vector3& velocity) {
    bool started = RagdollController::StartRagdoll(body, velocity);
    if (started) {
        CanExit = false;
        if (_camera) _camera->SetEnabled(true);
        RestartDrag();
        if (_mainBody) _position = _mainBody->position();
    }
    return started;
}

Task<> CharacterRagdollController::AfterStart() {
    // The bones carry the capsule's motion into the fall: as it was when the body went limp,
    // before the parked capsule, standing on its legs, meets the ground (a hard landing
    // still lands on the bones).
    Vector3 velocity = _mainBody ? _mainBody->velocity() : Vector3::zero;
    co_await NextFixedStep();
    for (auto& part : _ragdollParts) {
        if (!part) continue;
        if (Rigidbody* bone = part->rigidbody()) bone->SetVelocity(velocity);
    }
    if (_camera) _camera->SetEnabled(true);
    RestartDrag();
}

void CharacterRagdollController::RestartDrag() {
    StopRoutine(_ragdollProcess);
    _ragdollProcess = StartRoutine(Drag());
}

Routine CharacterRagdollController::Drag() {
    for (;;) {
        co_await FixedStep{};
        if (_mainBody && _hips)
            _mainBody->SetPosition(Vector3::Lerp(_mainBody->position(), _hips->position(), 0.1f));
    }
}

void CharacterRagdollController::StopRagdoll() {
    if (!IsActive) return;
    StagedStop().Forget(this);
}

Task<> CharacterRagdollController::StagedStop() {
    if (_camera) _camera->SetEnabled(false);
    IsActive = false;
    co_await Delay(300);
    if (IsActive) co_return;
    // The capsule goes back over the hips before the bones stop, standing on the ground there.
    if (_mainBody && _hips) _mainBody->SetPosition(StandingPlace(_hips->position()));
    StopRoutine(_ragdollProcess);
    co_await NextFrame{};
    co_await NextFixedStep();
    if (IsActive) co_return;
    co_await NextFrame{};
    // A start in the last frame keeps its ragdoll: stopping it now would leave the camera
    // and the drag of that start running over kinematic bones.
    if (IsActive) co_return;
    RagdollController::StopRagdoll();
}

Vector3 CharacterRagdollController::StandingPlace(const Vector3& hips) const {
    // At the hips' own height the capsule would stand half in the floor: it cannot climb out
    // while it lies parked, and the get-up, posed from it, would put the legs into the floor
    // (where the next fall leaves them trapped and churning).
    CharacterController* character = _characterController.get();
    Transform* skin = character ? character->_skinHolder.get() : nullptr;
    if (!skin) return hips;
    const float standing = -skin->localPosition().y;
    // From a little over the bones, which lie on the ground, so as not to start inside what
    // is above them.
    constexpr float kOver = 0.5f;
    RaycastHit hit;
    if (!Physics::Raycast(hips + Vector3::up * kOver, Vector3::down, hit, kOver + standing,
                          character->_groundLayers.value, QueryTriggerInteraction::Ignore))
        return hips;
    return Vector3(hips.x, std::max(hips.y, hit.point.y + standing), hips.z);
}

void CharacterRagdollController::Update() {
    if (_currentRagdollExitTime > 0) {
        _currentRagdollExitTime -= Time::deltaTime();
        return;
    }
    Vector3 position = _mainBody ? _mainBody->position() : transform().position();
    if (Vector3::Distance(position, _position) < 0.2f) {
        StopRagdoll();
        OnForcedRagdollEnd.Invoke();
        CanExit = true;
    } else {
        _position = position;
    }
    _currentRagdollExitTime = 1;
}

void CharacterRagdollController::TurnOffIK() {
    RagdollController::TurnOffIK();
}

void CharacterRagdollController::TurnOnIK() {
    RagdollController::TurnOnIK();
}

} // namespace Korvane
