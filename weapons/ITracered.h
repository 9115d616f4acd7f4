#pragma once

#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Something whose shots draw tracers: raises one event per ray, from its start to where it
// hit or gave up. Tracer and laser visuals listen to it.
class ITracered {
public:
    virtual ~ITracered() = default;
    virtual Event<Vector3, Vector3>& OnTracerCasted() = 0;
};

} // namespace Korvane
