#pragma once

#include "character/equipment/LegsImplant.h"

namespace Korvane {

// Legs that only bring their own numbers and meshes.
class SimpleLegs : public LegsImplant {};

} // namespace Korvane
