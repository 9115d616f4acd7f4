#pragma once

#include "character/animation/PlayerAimController.h"
#include "engine/camera/CameraManager.h"
#include "engine/camera/InputAxis.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

#include <string>
#include <vector>

namespace Korvane {

// A camera manager with two child cameras: the aim camera while the "Aim" axis is held,
// the free camera otherwise. Going to the aim camera couples the body to the view; going
// back lets the body turn on its own.
class AimCameraRig : public CameraManager, public IInputAxisOwner {
public:
    static constexpr const char* kAimName = "Aim";

    InputAxis AimMode = MomentaryAxis();
    Ref<VirtualCameraBase> AimCamera;
    Ref<VirtualCameraBase> FreeCamera;
    Ref<PlayerAimController> AimController;

    bool IsAiming() const { return AimMode.value > 0.5f; }

    VirtualCameraBase* ChooseCurrentCamera(const Vector3& worldUp, float deltaTime) override;
    void GetInputAxes(std::vector<AxisDescriptor>& axes) override;
    void Awake() override;
    void Start() override;

    // Gives the follow cameras' obstacle avoidance the physics world's sphere casts, unless
    // a query is installed already.
    static void InstallObstacleQuery();

private:
    static InputAxis MomentaryAxis();
};

} // namespace Korvane
