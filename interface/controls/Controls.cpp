/*
 * Feeds the on-screen widgets from one shared action map. The first Awake creates it, OnEnable
 * switches it on, and the widgets then subscribe to its actions or poll them. Each access checks
 * for null, so widgets stay idle without a map.
 */
#include "interface/controls/Controls.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"

#include <fmt/format.h>

using namespace engine;

void Controls::Awake() {
    // The map is shared, so later widgets must not replace the one others have subscribed to.
    if (_gameControls.get()) return;
    try {
        _gameControls = std::make_unique<Korvane::GameControls>();
    } catch (const InputAssetError& error) {
        Log::Error(fmt::format("The on-screen widgets have no actions: {}", error.what()));
    }
}

void Controls::OnEnable() {
    if (Korvane::GameControls* controls = GameControls()) controls->Enable();
}

void JumpButton::OnEnable() {
    ButtonControls::OnEnable();
    if (Korvane::GameControls* controls = GameControls())
        _jump = controls->Player().Jump().performed.Add(
            this, [this](InputAction::CallbackContext& c) { Action(c); });
}

void JumpButton::OnDisable() {
    // Only this button's subscription ends; the shared map stays enabled for the other widgets.
    if (Korvane::GameControls* controls = GameControls()) controls->Player().Jump().performed.Remove(_jump);
}

bool JumpButton::IsHolded() const {
    Korvane::GameControls* controls = GameControls();
    return controls && controls->Player().Jump().IsPressed();
}

Vector2 JoystickMovement::GetPosition() const {
    Korvane::GameControls* controls = GameControls();
    return controls ? controls->Player().Move().ReadValue<Vector2>() : Vector2();
}
