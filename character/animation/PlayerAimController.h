#pragma once

#include "character/locomotion/CharacterThirdPerson.h"
#include "engine/camera/InputAxis.h"
#include "engine/camera/InputAxisController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <functional>
#include <vector>

namespace Korvane {

// On the character's aim core, the object the third-person cameras follow: turns the two
// look axes into the aim core's rotation before each physics step of the character, and
// decides through the strafe mode whether the body turns with the view.
class PlayerAimController : public Component, public IInputAxisOwner {
public:
    enum class CouplingMode { Coupled = 0, CoupledWhenMoving = 1, Decoupled = 2 };

    static constexpr const char* kHorizontalLookName = "Horizontal Look";
    static constexpr const char* kVerticalLookName = "Vertical Look";
    // Degrees of look per unit of the Mouse action.
    static constexpr float kLookGain = 1.0f;

    CouplingMode PlayerRotation = CouplingMode::Coupled;
    // Yaw and pitch of the aim core, in degrees, relative to the character.
    InputAxis HorizontalLook = InputAxis::Angle(-180, 180, true);
    InputAxis VerticalLook = InputAxis::Angle(-70, 70, false);
    Ref<CharacterThirdPerson> _characterController;

    // Kept for the camera rig's mode switch; the body is never turned to the view here.
    void RecenterPlayer(float damping = 0) { (void)damping; }
    // Points the view along a world direction (relative to the character's rotation).
    void SetLookDirection(const Vector3& direction);

    void GetInputAxes(std::vector<AxisDescriptor>& axes) override;

    // Makes the camera input controllers feed every look axis (hint X or Y) from the Mouse
    // action of the shared controls: mouse delta, the gamepad's right stick and the touch
    // look pad.
    static void InstallDefaultLookInput();
    // The look input for an axis with that hint (none for an axis without one).
    static std::function<float()> LookInput(AxisHint hint);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdatePlayerRotation();
    void PostUpdate();
    void OnRotatedInStrafe(float angle);
    // Keeps the pitch range inside straight down to straight up.
    void ValidateAxes();

    Quaternion _desiredWorldRotation = Quaternion::identity;
    Subscription _onPreUpdate;
    Subscription _onPostUpdate;
    Subscription _onRotatedInStrafe;
};

} // namespace Korvane
