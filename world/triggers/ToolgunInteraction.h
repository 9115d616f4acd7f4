#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "world/triggers/IAction.h"

// Sits on a body's rigid-body object: the tool gun calls Interact when it links the body
// and the grab hand when it takes it, so level mechanisms (and a guided missile that stops
// moving) can react.
class ToolgunInteraction : public engine::Component, public IAction {
public:
    engine::Event<>& OnInvoke() override { return _onInvoke; }
    void Interact() { _onInvoke.Invoke(); }

private:
    engine::Event<> _onInvoke;
};
