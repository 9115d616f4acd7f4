#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "foundation/Korvane.h"

namespace Korvane {

class SkinEvents;
class CharacterReferencesHolder;

// On a weapon template: the weapon sits in the right-hand holder of whichever skin the
// character wears. It steps out of the old skin before that skin goes (so it survives it)
// and sits in the new skin's holder once the new skin is in place.
class WeaponReconnect : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // The character whose skins it follows.
    SkinEvents* character() const { return _character.get(); }

protected:
    // Into the skin's right-hand holder at zero pose and scale one.
    virtual void Reconnect(CharacterReferencesHolder& holder);
    // Out of the skin's hierarchy.
    virtual void Detach();
    void StopListening();

    Ref<SkinEvents> _character;

private:
    Subscription _beforeSkinChange;
    Subscription _skinChanged;
};

} // namespace Korvane
