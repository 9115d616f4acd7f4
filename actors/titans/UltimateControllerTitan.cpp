/*
 * Runs an ultimate as a detached task that locks the titan's movement around it, counting the
 * running tasks so that a use beyond the limit is ignored.
 */
#include "actors/titans/UltimateControllerTitan.h"

#include "actors/titans/TitanController.h"
#include "weapons/ultimates/Ultimate.h"

namespace Korvane {

void UltimateControllerTitan::PlayUlt() {
    if (!Ultimate->get()) return;
    if (_ultimatesCounter >= _ultimatesLimit) return;
    PlayOne().Forget(this);
}

Task<> UltimateControllerTitan::PlayOne() {
    // Local copies are held across the wait, because the controller's fields may have changed when
    // the task resumes.
    Ref<::Korvane::Ultimate> current = Ultimate.get();
    Ref<TitanController> titan = _titanController;
    ++_ultimatesCounter;
    if (titan) titan->LockMovement();
    if (::Korvane::Ultimate* ultimate = current.get()) {
        if (_animationMixer) {
            co_await ultimate->PlayUltimate(_animationMixer);
        } else {
            co_await ultimate->PlayUltimate();
        }
    }
    if (titan) {
        titan->UnlockMovement();
        titan->SetDefaultState();
    }
    --_ultimatesCounter;
}

} // namespace Korvane
