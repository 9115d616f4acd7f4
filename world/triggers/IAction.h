#pragma once

#include "engine/core/Event.h"

// Something that happened once and that listeners react to: a body linked by the tool gun
// or taken by the grab hand, a delivery counter completed, a first score. Listeners keep
// the source as a plain engine object and cast it to this interface when they use it.
class IAction {
public:
    virtual ~IAction() = default;
    virtual engine::Event<>& OnInvoke() = 0;
};
