#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

class PlayerDamage;

namespace Korvane {

class CharacterController;
class CharacterReferencesHolder;

// Keeps the damage flash on the skin worn: at each skin change the flash takes the new
// skin's body renderers and the material they go back to after a flash.
class DamageFlashFollowsSkin : public Component {
public:
    Ref<PlayerDamage> damage;
    Ref<CharacterController> character;

    void Awake() override;
    // What a skin change does (also for a skin put on before this woke).
    void Follow(CharacterReferencesHolder& holder);

private:
    Subscription _skinChanged;
};

} // namespace Korvane
