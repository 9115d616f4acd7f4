#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A marker on the character's body object; it carries no data and does nothing.
class BodyController : public Component {};

} // namespace Korvane
