#pragma once

#include "character/equipment/LegsImplant.h"

namespace Korvane {

// The legs the skin is born with: equipping this template takes the fitted implant off and
// places nothing, so the skin's own leg meshes show and the slot's editor implant is in force.
class DefaultLeg : public LegsImplant {};

} // namespace Korvane
