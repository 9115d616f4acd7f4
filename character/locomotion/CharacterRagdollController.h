#pragma once

#include "engine/async/Behaviour.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/ik/BipedIK.h"
#include "health/RagdollController.h"

namespace Korvane {

class CharacterController;
class CharacterReferencesHolder;

// The player's ragdoll: it re-attaches to every new skin, switches a follow camera onto the
// lying body, drags the character's capsule along with the hips, and stops in stages so that
// the capsule is back under the hips before the bones turn kinematic.
class CharacterRagdollController : public RagdollController {
public:
    // The skin's body IK (taken from each skin; not otherwise used here).
    Ref<BipedIK> _bodyIK;
    Ref<CharacterController> _characterController;
    // Follows the ragdoll; enabled while ragdolled.
    Ref<VirtualCameraBase> _camera;
    // False from the start of a ragdoll until the settle check first finds the body still.
    bool CanExit = false;

    // The staged stop: camera off and IsActive clear at once; 300 ms later the capsule is
    // put at the hips; a frame and a physics step later, and one frame more, the bones turn
    // kinematic. A start in between cancels the rest of the stop.
    void StopRagdoll() override;
    bool StartRagdoll() override;
    bool StartRagdoll(Rigidbody* body, const Vector3& velocity) override;
    void AttachFromHolder(IRagdollBones& bones) override;
    void TurnOffIK() override;
    void TurnOnIK() override;

    // The capsule-drag routine is running.
    bool isDragging() const { return _ragdollProcess.running(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // The settle check, every frame (also while a bone is grabbed).
    void Update() override;

private:
    Task<> AfterStart();
    Task<> StagedStop();
    // Where the capsule stands over hips lying at `hips`: on the ground under them at the
    // height it rests at on its legs (the hips' own place where there is no ground near).
    Vector3 StandingPlace(const Vector3& hips) const;
    Routine Drag();
    void RestartDrag();
    // A skin put on while the body lies: its freshly initialised bones go limp too.
    void ResumeFallOnNewSkin();

    RoutineHandle _ragdollProcess;
    Subscription _skinChanged;
    Subscription _bonesInitialised;
};

} // namespace Korvane
