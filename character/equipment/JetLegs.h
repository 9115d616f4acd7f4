#pragma once

#include "character/equipment/LegsImplant.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"

namespace engine {
class AudioSource;
}

namespace Korvane {

// Jets in place of legs: the character hovers instead of walking, the skin's foot
// grounding is off and the jets' sound plays. Taking them off puts the character's
// hovering, walking and foot grounding back as they were before they were fitted.
class JetLegs : public LegsImplant {
public:
    // True when jets are set up, false when they are removed; the jump-energy indicator
    // shows or hides itself with it.
    static inline Static<Event<bool>> SetHoveringActive;

    // The jets' sound source.
    Ref<AudioSource> _audioSource;
    // Hover tuning the jets carry; the locomotion reads the implant's own numbers instead.
    float _hoverHeight = 0.5f;
    float _hoverSpring = 100;
    float _hoverDamper = 10;
    float _sphereCastRadius = 0.5f;

    void Setup(CharacterThirdPerson& character, LegsController& legsController) override;
    void Disable() override;

private:
    ReplacedWalk _replacedWalk;
};

} // namespace Korvane
