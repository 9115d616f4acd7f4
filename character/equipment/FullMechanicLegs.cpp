/*
 * Fits and removes legs that take over walking: Setup replaces the walk and places the backpack
 * before the base class raises OnSetup, and Disable undoes both.
 */
#include "character/equipment/FullMechanicLegs.h"

#include "character/equipment/LegsController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <fmt/format.h>

namespace Korvane {

void FullMechanicLegs::Setup(CharacterThirdPerson& character, LegsController& legsController) {
    // Passing false leaves the character's hovering as it is; an air speed below 0 is likewise not
    // applied.
    _replacedWalk.Replace(character, legsController, false, _airSpeed);
    // One backpack per fitting: a copy already placed stays.
    if (!_backpack && _backpackTemplate) {
        if (Transform* spine = legsController.Spine.get()) {
            _backpack = Ref<GameObject>(&World::Current().Instantiate(*_backpackTemplate, spine));
        } else {
            Log::Warning(fmt::format("{}: the leg slot has no spine bone; the backpack '{}' is not placed",
                                     gameObject().name(), _backpackTemplate->name()));
        }
    }
    LegsImplant::Setup(character, legsController);
}

void FullMechanicLegs::Disable() {
    // Listeners hear of the removal first, while the backpack is still referenced and the walk
    // still replaced.
    OnImplantRemoved.Invoke();
    if (GameObject* backpack = _backpack.get()) Object::Destroy(backpack);
    _backpack = nullptr;
    _replacedWalk.Restore();
}

} // namespace Korvane
