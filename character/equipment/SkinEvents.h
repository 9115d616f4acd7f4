#pragma once

#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

class CharacterReferencesHolder;

// The skin hand-over as the equipment follows it. The character that wears the skins raises
// these around each change; the legs and the weapons re-attach on them without knowing the
// character itself.
class SkinEvents {
public:
    // Before a new skin is made; during its set-up (before the skin's own components are
    // set up); and last, once it is in place.
    Event<> OnBeforeSkinChange;
    Event<CharacterReferencesHolder&> OnSkinInited;
    Event<CharacterReferencesHolder&> OnSkinChanged;

protected:
    virtual ~SkinEvents() = default;
};

} // namespace Korvane
