#pragma once

#include "engine/core/Object.h"
#include "foundation/Korvane.h"

#include <vector>

namespace Korvane {

class RagdollPart;

// Names a body's ragdoll bones to its ragdoll. The character's skin record implements it,
// so the ragdoll finds a skin's bones without knowing the character.
class IRagdollBones {
public:
    virtual ~IRagdollBones() = default;
    virtual const std::vector<Ref<RagdollPart>>& ragdollBones() const = 0;
};

} // namespace Korvane
