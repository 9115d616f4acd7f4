#pragma once

#include "engine/core/Component.h"
#include "engine/core/Gradient.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

namespace Korvane {

// Supplies the gradient that every bone's damage tint reads. One belongs in the scene
// before bones are hurt; until one wakes the tint is plain white.
class BoneRenderersColorHelper : public Component {
public:
    engine::Gradient _gradient;

    void Awake() override { _shared = _gradient; }

    static const engine::Gradient& Gradient() { return _shared.get(); }

private:
    static inline Static<engine::Gradient> _shared{};
};

} // namespace Korvane
