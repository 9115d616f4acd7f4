/*
 * Forwards static calls to the current instance, which holds the chosen template.
 */
#include "world/building/BTS_Controller.h"

using namespace engine;

namespace Korvane::Building {

void BTS_Controller::Awake() {
    _instance.KeepLast(*this);
    // Build mode starts switched off; the instance stays reachable for the static calls.
    SetEnabled(false);
}

void BTS_Controller::SetObjectS(const Template* buildable) {
    if (BTS_Controller* controller = Instance()) controller->SetObject(buildable);
}

void BTS_Controller::ExitS() {
    if (BTS_Controller* controller = Instance()) controller->Exit();
}

void BTS_Controller::SetObject(const Template* buildable) {
    // Stores the pointer only, without enabling the component.
    _currentObject = buildable;
}

void BTS_Controller::Exit() {
    SetEnabled(false);
}

} // namespace Korvane::Building
