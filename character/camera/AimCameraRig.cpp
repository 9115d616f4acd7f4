/*
 * Picks between two child cameras found at start-up and keeps the player's rotation coupling in
 * step with the choice. Start scans the children and takes the aim controller from the aim
 * camera's follow target; the axis handed out by GetInputAxes is what IsAiming reads, and
 * ChooseCurrentCamera turns that into a camera. The obstacle query is shared by the follow
 * cameras, not owned by one rig, so Awake installs it only if there is none.
 */
#include "character/camera/AimCameraRig.h"

#include "engine/camera/ThirdPersonAim.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <fmt/format.h>

namespace Korvane {

InputAxis AimCameraRig::MomentaryAxis() {
    InputAxis axis;
    axis.range = Vector2(-1, 1);
    axis.restrictions = InputAxis::Momentary;
    return axis;
}

void AimCameraRig::InstallObstacleQuery() {
    if (ThirdPersonFollow::defaultObstacleQuery()) return;
    // The rig's cameras pull in where a sphere of the camera's size would meet a solid
    // collider; objects carrying the camera's ignore tag (the player) never stop it.
    ThirdPersonFollow::SetDefaultObstacleQuery([](const Vector3& origin, const Vector3& direction,
                                                  float maxDistance, float radius, int layerMask,
                                                  const std::string& ignoreTag, float& hitDistance) {
        // hitDistance is written only for an accepted hit, so the caller may rely on it only when
        // the result is true.
        bool found = false;
        for (const RaycastHit& hit : Physics::SphereCastAll(origin, radius, direction, maxDistance, layerMask,
                                                            QueryTriggerInteraction::Ignore)) {
            Collider* collider = hit.collider.get();
            if (!collider) continue;
            if (!ignoreTag.empty() && collider->gameObject().CompareTag(ignoreTag)) continue;
            // The hits are not assumed to be sorted. The first accepted one is taken whatever
            // hitDistance held on entry, later ones only if nearer: distances 4, 2.5 and 3 leave
            // 2.5.
            if (!found || hit.distance < hitDistance) hitDistance = hit.distance;
            found = true;
        }
        return found;
    });
}

void AimCameraRig::Awake() {
    InstallObstacleQuery();
}

void AimCameraRig::GetInputAxes(std::vector<AxisDescriptor>& axes) {
    axes.push_back(AxisDescriptor{kAimName, &AimMode, AxisHint::Default});
}

// Starts from cleared references, so cameras assigned beforehand are replaced by what the scan
// finds.
void AimCameraRig::Start() {
    AimCamera = Ref<VirtualCameraBase>();
    FreeCamera = Ref<VirtualCameraBase>();
    AimController = Ref<PlayerAimController>();
    for (VirtualCameraBase* camera : ChildCameras()) {
        ThirdPersonAim* aim = camera->GetComponent<ThirdPersonAim>();
        // Only the first child with noise cancellation becomes the aim camera. A second one falls
        // through to the branch below and can become the free camera; once both are set, further
        // children are ignored.
        if (!AimCamera && aim && aim->noiseCancellation) {
            AimCamera = Ref<VirtualCameraBase>(camera);
            if (Transform* target = camera->follow())
                AimController =
                    Ref<PlayerAimController>(target->GetComponentInChildren<PlayerAimController>());
        } else if (!FreeCamera) {
            FreeCamera = Ref<VirtualCameraBase>(camera);
        }
    }
    if (!AimCamera)
        Log::Error(fmt::format("AimCameraRig on '{}': no child camera has a third-person aim with noise "
                               "cancellation, so there is no aim camera",
                               name()));
    else if (!AimController)
        Log::Error(fmt::format("AimCameraRig on '{}': no PlayerAimController under the aim camera's follow "
                               "target, so there is no aim controller",
                               name()));
    if (!FreeCamera)
        Log::Error(
            fmt::format("AimCameraRig on '{}': no other child camera, so there is no free camera", name()));
}

VirtualCameraBase* AimCameraRig::ChooseCurrentCamera(const Vector3&, float) {
    VirtualCameraBase* next = IsAiming() ? AimCamera.get() : FreeCamera.get();
    PlayerAimController* controller = AimController.get();
    // Comparing with the live child limits the coupling change and the recentering to the moment
    // of a switch; otherwise the player would be recentered on each call while the choice stays
    // the same. Without a controller the cameras still switch.
    if (controller && next != liveChild()) {
        bool toAim = next == AimCamera.get();
        controller->PlayerRotation =
            toAim ? PlayerAimController::CouplingMode::Coupled : PlayerAimController::CouplingMode::Decoupled;
        controller->RecenterPlayer();
    }
    return next;
}

} // namespace Korvane
