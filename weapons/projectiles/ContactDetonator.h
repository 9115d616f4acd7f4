#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

namespace Korvane {

class Explosible;

// Sets its explosive off at the first touch of anything.
class ContactDetonator : public Component {
public:
    Ref<Explosible> _explosible;

    void OnCollisionEnter(const Collision& collision) override;
};

} // namespace Korvane
