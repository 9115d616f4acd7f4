#pragma once

#include "foundation/Korvane.h"

namespace Korvane {

class CharacterController;

// A component of a skin that needs the character once the skin is in place (the body
// animation, the aim layer, the footstep feedback). The character calls it on every new
// skin, in component order.
class ICharacterControllerChild {
public:
    virtual ~ICharacterControllerChild() = default;
    virtual void SetupCharacterControllerChild(CharacterController& controller) = 0;
};

} // namespace Korvane
