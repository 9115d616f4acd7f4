#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

// A volume or contact that reports the object that set it off. Listeners keep the
// source as a plain engine object and cast it to this interface when they use it.
class ITriggerObjectEvent {
public:
    virtual ~ITriggerObjectEvent() = default;
    virtual engine::Event<engine::GameObject*>& OnTriggered() = 0;
};
