/*
 * Switches the character to hovering through ReplacedWalk and announces it by SetHoveringActive;
 * on removal, false is announced before the former walk state returns.
 */
#include "character/equipment/JetLegs.h"

#include "engine/audio/AudioSource.h"

namespace Korvane {

void JetLegs::Setup(CharacterThirdPerson& character, LegsController& legsController) {
    // An air speed of -1 leaves the character's own in place.
    _replacedWalk.Replace(character, legsController, true, -1);
    if (AudioSource* source = _audioSource.get()) source->SetEnabled(true);
    SetHoveringActive->Invoke(true);
    LegsImplant::Setup(character, legsController);
}

void JetLegs::Disable() {
    OnImplantRemoved.Invoke();
    SetHoveringActive->Invoke(false);
    _replacedWalk.Restore();
}

} // namespace Korvane
