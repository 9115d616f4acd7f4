/*
 * Turns a tap into the static build-mode call; the pointer data is unused.
 */
#include "interface/controls/BTSButton.h"

#include "world/building/BTS_Controller.h"

void BTSButton::OnPointerClick(engine::PointerEventData&) {
    Korvane::Building::BTS_Controller::EnableWIthCameraS();
}
