#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

// A point the player taps to use (the tap ray's collider carries it).
class RaycastInteractionTarget : public engine::Component {
public:
    engine::Event<> OnActivated;
    virtual void Activate() { OnActivated.Invoke(); }
};

// The same with a scene event for content to wire.
class RaycastInteractionEvent : public RaycastInteractionTarget {
public:
    engine::SceneEvent<> OnActivation;
    void Activate() override {
        RaycastInteractionTarget::Activate();
        OnActivation.Invoke();
    }
};
