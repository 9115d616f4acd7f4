/*
 * Turns the jump input into sustained lift: pressing starts a routine that pushes the body upward
 * frame by frame, and releasing or leaving the titan ends it. The fly feedback and the damage
 * source start and stop together with that routine. Binding and parking extend the base class, and
 * the hover spring is the base's own.
 */
#include "actors/titans/TitanFlyingController.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "health/AttackDamageSourceAbstract.h"
#include "interface/controls/ExitButton.h"

namespace Korvane {

void TitanFlyingController::SetupDefaultState() {
    _defaultState = &typeid(HoverState);
}

void TitanFlyingController::Activate() {
    TitanController::Activate();
}

void TitanFlyingController::Deactivate() {
    StopThrust();
    TitanController::Deactivate();
}

void TitanFlyingController::BindInput(GameControls& controls) {
    TitanController::BindInput(controls);
    _jumpCanceled =
        controls.Player().Jump().canceled.Add(this, [this](InputAction::CallbackContext&) { JumpEnd(); });
}

void TitanFlyingController::UnbindInput(GameControls& controls) {
    TitanController::UnbindInput(controls);
    controls.Player().Jump().canceled.Remove(_jumpCanceled);
    _jumpCanceled = {};
}

void TitanFlyingController::Jump(InputAction::CallbackContext&) {
    // A repeated press replaces the running routine, since two at once would double the
    // acceleration.
    StopRoutine(_hoverUpRoutine);
    _hoverUpRoutine = StartRoutine(Thrust());
    if (FeedbackPlayer* player = _flyPlayer.get()) player->Play();
    if (AttackDamageSourceAbstract* source = _flyDamageSource.get()) source->AutoProcessDamageStart();
    ExitButton::SetEnabled(false);
}

void TitanFlyingController::JumpEnd() {
    StopThrust();
    ExitButton::SetEnabled(false);
}

void TitanFlyingController::StopThrust() {
    StopRoutine(_hoverUpRoutine);
    _hoverUpRoutine = {};
    if (FeedbackPlayer* player = _flyPlayer.get()) player->Stop();
    if (AttackDamageSourceAbstract* source = _flyDamageSource.get()) source->AutoProcessDamageStop();
}

Routine TitanFlyingController::Thrust() {
    for (;;) {
        // StepShare spreads one physics step's push over its frames: with three frames to a step,
        // each adds a third of the power.
        if (engine::Rigidbody* body = rigidbody())
            body->AddForce(transform().up() * _hoverJumpPower * StepShare(), ForceMode::Acceleration);
        co_await NextFrame{};
    }
}

void TitanFlyingController::HoverProcessing(float height, float spring, float damper, float rayOverLength) {
    HoverSpring(height, spring, damper, rayOverLength, true);
}

} // namespace Korvane
