#include "character/animation/PlayerAimController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "foundation/input/InputProvider.h"

#include <exception>
#include <fmt/format.h>
#include <string>
#include <utility>

namespace Korvane {

namespace {
float Wrap180(float angle) {
    return CharacterThirdPerson::NormalizeAngle(angle);
}

// The character's rotation as the simulation has it: the locomotion turns its body, and the
// transform only catches up with the body later.
Quaternion CharacterRotation(const CharacterThirdPerson& character) {
    if (const engine::Rigidbody* body = character.rigidbody()) return body->rotation();
    return character.transform().rotation();
}
} // namespace

std::function<float()> PlayerAimController::LookInput(AxisHint hint) {
    if (hint == AxisHint::Default) return {};
    bool horizontal = hint == AxisHint::X;
    // Every binding of the Mouse action gives an amount per frame (a mouse or touch drag,
    // the stick scaled by the frame time): handed on as a rate, so that a controller with
    // its default settings (gain 1, times the frame time) moves the axis by that amount.
    // Up on the mouse or the stick looks up, which is a smaller pitch.
    return [horizontal]() -> float {
        float dt = Time::deltaTime();
        if (dt <= 0 || !InputProvider::HasGameControls()) return 0;
        Vector2 look = InputProvider::GameControls().Player().Mouse().ReadValue<Vector2>();
        return (horizontal ? look.x : -look.y) * kLookGain / dt;
    };
}

void PlayerAimController::InstallDefaultLookInput() {
    InputAxisController::SetDefaultInputProvider(
        [](const std::string&, AxisHint hint) { return LookInput(hint); });
    if (InputProvider::HasGameControls()) return;
    try {
        InputProvider::GameControls();
    } catch (const std::exception& error) {
        Log::Error(fmt::format("The look input has no controls to read: {}", error.what()));
    }
}

void PlayerAimController::Awake() {
    ValidateAxes();
    InstallDefaultLookInput();
    // Input controllers above may have woken before this component or before the look
    // input was installed: let them find the look axes now. A look controller that already
    // has an input keeps it.
    std::vector<InputAxisController*> controllers;
    GetComponentsInParent(controllers, true);
    for (InputAxisController* controller : controllers) {
        controller->SynchronizeControllers();
        for (auto [name, hint] :
             {std::pair{kHorizontalLookName, AxisHint::X}, std::pair{kVerticalLookName, AxisHint::Y}}) {
            InputAxisController::Controller* c = controller->GetController(name);
            if (c && !c->input) c->input = LookInput(hint);
        }
    }
}

void PlayerAimController::ValidateAxes() {
    VerticalLook.range.x = Mathf::Clamp(VerticalLook.range.x, -90.0f, 90.0f);
    VerticalLook.range.y = Mathf::Clamp(VerticalLook.range.y, -90.0f, 90.0f);
    HorizontalLook.Validate();
    VerticalLook.Validate();
}

void PlayerAimController::GetInputAxes(std::vector<AxisDescriptor>& axes) {
    axes.push_back(AxisDescriptor{kHorizontalLookName, &HorizontalLook, AxisHint::X});
    axes.push_back(AxisDescriptor{kVerticalLookName, &VerticalLook, AxisHint::Y});
}

void PlayerAimController::OnEnable() {
    _onPreUpdate.Reset();
    _onPostUpdate.Reset();
    _onRotatedInStrafe.Reset();
    CharacterThirdPerson* character = _characterController.get();
    if (!character) return;
    _onPreUpdate = Subscription(character->OnPreUpdate,
                                character->OnPreUpdate.Add([this] { UpdatePlayerRotation(); }), character);
    _onPostUpdate = Subscription(character->OnPostUpdate,
                                 character->OnPostUpdate.Add([this] { PostUpdate(); }), character);
    _onRotatedInStrafe =
        Subscription(character->OnRotatedInStrafe,
                     character->OnRotatedInStrafe.Add([this](float a) { OnRotatedInStrafe(a); }), character);
}

void PlayerAimController::OnDisable() {
    _onPreUpdate.Reset();
    _onPostUpdate.Reset();
    _onRotatedInStrafe.Reset();
}

void PlayerAimController::UpdatePlayerRotation() {
    Transform& t = transform();
    t.SetLocalRotation(Quaternion::Euler(VerticalLook.value, HorizontalLook.value, 0));
    _desiredWorldRotation = t.rotation();
    if (CharacterThirdPerson* character = _characterController.get())
        character->SetStrafeMode(PlayerRotation != CouplingMode::Decoupled);
    float dt = Time::deltaTime();
    HorizontalLook.UpdateRecentering(dt);
    VerticalLook.UpdateRecentering(dt);
}

void PlayerAimController::PostUpdate() {
    if (PlayerRotation != CouplingMode::Decoupled) return;
    CharacterThirdPerson* character = _characterController.get();
    if (!character) return;
    // The body turned on its own: keep the view where it was and read the axes back from it.
    transform().SetRotation(_desiredWorldRotation);
    Vector3 delta =
        (Quaternion::Inverse(CharacterRotation(*character)) * _desiredWorldRotation).eulerAngles();
    VerticalLook.value = Wrap180(delta.x);
    HorizontalLook.value = Wrap180(delta.y);
}

void PlayerAimController::OnRotatedInStrafe(float angle) {
    // The body just turned by `angle` under the aim core: turn the view back by as much.
    HorizontalLook.value = HorizontalLook.ClampValue(HorizontalLook.value - angle);
    Transform& t = transform();
    Vector3 euler = t.localEulerAngles();
    euler.y = Wrap180(euler.y - angle);
    t.SetLocalRotation(Quaternion::Euler(euler));
}

void PlayerAimController::SetLookDirection(const Vector3& direction) {
    CharacterThirdPerson* character = _characterController.get();
    if (!character) return;
    Quaternion relative =
        Quaternion::Inverse(CharacterRotation(*character)) * Quaternion::LookRotation(direction);
    Vector3 euler = relative.eulerAngles();
    HorizontalLook.value = HorizontalLook.ClampValue(euler.y);
    VerticalLook.value = VerticalLook.ClampValue(Wrap180(euler.x));
}

} // namespace Korvane
