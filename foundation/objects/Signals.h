#pragma once

#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A signal source that can be activated; activating usually raises OnActivate.
class IActivatable {
public:
    virtual ~IActivatable() = default;
    virtual void Activate() = 0;
    virtual Event<>& OnActivate() = 0;
};

// The counterpart: a source that can be deactivated.
class IDeactivatable {
public:
    virtual ~IDeactivatable() = default;
    virtual void Deactivate() = 0;
    virtual Event<>& OnDeactivate() = 0;
};

class IActivatableDeactivatable : public IActivatable, public IDeactivatable {};

// Marks an activatable payload that also offers an immediate alternative activation
// (explosives, spawners).
class IActivatableWithAlt : public IActivatable {};

} // namespace Korvane
