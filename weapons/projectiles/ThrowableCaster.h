#pragma once

#include "foundation/Korvane.h"
#include "weapons/AbstractWeapon.h"

namespace Korvane {

// A holdable thing that does nothing when fired.
class ThrowableCaster : public AbstractWeapon {};

} // namespace Korvane
