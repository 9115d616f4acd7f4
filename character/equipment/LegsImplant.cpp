/*
 * Provides what leg implants share: base Setup and Disable that only raise events, and
 * ReplacedWalk, which takes over a character's walking and later gives it back. Replace saves the
 * former state before changing it, and Restore writes it back and clears the record, so the next
 * Replace saves afresh. Restore without an earlier Replace does nothing.
 */
#include "character/equipment/LegsImplant.h"

#include "character/equipment/LegsController.h"
#include "character/locomotion/CharacterThirdPerson.h"

namespace Korvane {

void LegsImplant::Setup(CharacterThirdPerson&, LegsController& legsController) {
    OnSetup.Invoke(&legsController.gameObject());
}

void LegsImplant::Disable() {
    OnImplantRemoved.Invoke();
}

namespace {

// True while the object or one of its parents waits for its teardown: a skin on its way out
// keeps its bones until the end of the frame, and nothing there should be switched on again.
bool IsGoing(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->gameObject().IsDestroyed()) return true;
    }
    return false;
}

} // namespace

void ReplacedWalk::Replace(CharacterThirdPerson& character, LegsController& slot, bool hovering,
                           float airSpeed) {
    // Only the first call saves. A repeated Replace would otherwise record its own IsWalkReplaced
    // = true as the former state, and Restore could not bring walking back.
    if (!_replaced) {
        _replaced = true;
        _character = Ref<CharacterThirdPerson>(&character);
        _wasWalkReplaced = character.IsWalkReplaced;
        _wasHovering = character.IsHovering;
        _wasAirSpeed = character.AirSpeed;
        _footGrounding = Ref<GameObject>(slot.FootGroundingObject());
        _footGroundingWasActive = _footGrounding && _footGrounding->activeSelf();
    }
    // These flags add up over repeated calls: hovering set once is restored even if a later call
    // passes false. An air speed of 0 counts as set, while -1 does not.
    _setHovering = _setHovering || hovering;
    _setAirSpeed = _setAirSpeed || airSpeed >= 0;
    character.IsWalkReplaced = true;
    if (hovering) character.IsHovering = true;
    if (airSpeed >= 0) character.AirSpeed = airSpeed;
    if (GameObject* footGrounding = slot.FootGroundingObject()) footGrounding->SetActive(false);
}

void ReplacedWalk::Restore() {
    if (!_replaced) return;
    _replaced = false;
    if (CharacterThirdPerson* character = _character.get()) {
        character->IsWalkReplaced = _wasWalkReplaced;
        // Hovering and air speed are put back only if Replace set them, so a change made elsewhere
        // in the meantime is not overwritten.
        if (_setHovering) character->IsHovering = _wasHovering;
        if (_setAirSpeed) character->AirSpeed = _wasAirSpeed;
    }
    if (GameObject* footGrounding = _footGrounding.get(); footGrounding && !IsGoing(*footGrounding))
        footGrounding->SetActive(_footGroundingWasActive);
    _setHovering = _setAirSpeed = false;
    _character = nullptr;
    _footGrounding = nullptr;
}

} // namespace Korvane
