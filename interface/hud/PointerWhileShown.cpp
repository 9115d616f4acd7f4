/*
 * Pairs a pointer request on enable with its return on disable, using this component as the key
 * for both.
 */
#include "interface/hud/PointerWhileShown.h"

#include "engine/render/PointerCapture.h"

using namespace engine;

void PointerWhileShown::OnEnable() {
    if (PointerCapture* capture = PointerCapture::Current()) capture->RequestPointer(this);
}

void PointerWhileShown::OnDisable() {
    if (PointerCapture* capture = PointerCapture::Current()) capture->ReturnPointer(this);
}
