#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "engine/core/Vector.h"
#include "engine/input/InputAction.h"
#include "foundation/input/GameControls.h"

#include <memory>

// Base of the older on-screen widgets. They read a second instance of the action map of
// their own, made by the first widget to wake; enabling any widget enables it.
class Controls : public engine::Component {
public:
    // The widgets' own action map, or null before any widget woke (or when the action
    // asset could not be read; that is logged once).
    static Korvane::GameControls* GameControls() { return _gameControls.get().get(); }

    void Awake() override;
    void OnEnable() override;

private:
    static inline engine::Static<std::unique_ptr<Korvane::GameControls>> _gameControls;
};

class ButtonControls : public Controls {
public:
    engine::Event<> OnPressed;

    void OnEnable() override { Controls::OnEnable(); }
    virtual bool IsHolded() const { return false; }
    virtual void Action(engine::InputAction::CallbackContext&) { OnPressed.Invoke(); }
};

// Raises its press on each performed Jump of the widgets' map while it is enabled.
class JumpButton : public ButtonControls {
public:
    void OnEnable() override;
    void OnDisable() override;
    bool IsHolded() const override;

private:
    engine::Connection _jump;
};

class Joystick : public Controls {
public:
    virtual engine::Vector2 GetPosition() const { return engine::Vector2(); }
};

class JoystickMovement : public Joystick {
public:
    engine::Vector2 GetPosition() const override;
};
