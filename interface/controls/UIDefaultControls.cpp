/*
 * Forwards a static on/off switch to the controls object registered by Awake; a call made before
 * one has registered is dropped, not kept for later.
 */
#include "interface/controls/UIDefaultControls.h"

#include "engine/core/GameObject.h"
#include "interface/controls/WarnOnce.h"

using namespace engine;

void UIDefaultControls::Awake() {
    _instance.KeepLast(*this);
}

void UIDefaultControls::SetEnabled(bool enabled) {
    UIDefaultControls* controls = Instance();
    if (!controls)
        return WarnOnce(_warned, "UIDefaultControls.SetEnabled: the scene has no default controls");
    controls->gameObject().SetActive(enabled);
}
