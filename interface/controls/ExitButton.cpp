/*
 * Registers the button and then hides it, so SetEnabled must reach the inactive object through the
 * stored instance, not a scene search.
 */
#include "interface/controls/ExitButton.h"

#include "engine/core/GameObject.h"
#include "interface/controls/WarnOnce.h"

void ExitButton::Awake() {
    _instance.KeepLast(*this);
    gameObject().SetActive(false);
}

void ExitButton::SetEnabled(bool enabled) {
    ExitButton* button = Instance();
    if (!button) return WarnOnce(_warned, "ExitButton.SetEnabled: the scene has no exit button");
    button->gameObject().SetActive(enabled);
}
