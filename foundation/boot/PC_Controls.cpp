/*
 * Looks up the axis controller on each camera object that is set, and keeps it for the getters.
 */
#include "foundation/boot/PC_Controls.h"

#include "engine/core/GameObject.h"

using namespace engine;

void PC_Controls::Start() {
    if (_virtualCamera) _pov = Ref<InputAxisController>(_virtualCamera->GetComponent<InputAxisController>());
    if (_virtualCameraTitan)
        _povTitan = Ref<InputAxisController>(_virtualCameraTitan->GetComponent<InputAxisController>());
}
