#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Marks a body that reacts when a tool takes hold of it (a guided missile stops): the
// grab hand and the tool gun call Interact on the body's object.
class ToolgunInteraction : public Component {
public:
    Event<> OnInvoke;

    void Interact() { OnInvoke.Invoke(); }
};

} // namespace Korvane
