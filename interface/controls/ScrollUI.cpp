/*
 * Keeps the scroll control's visibility in step with a stored flag.
 */
#include "interface/controls/ScrollUI.h"

#include "engine/core/GameObject.h"
#include "interface/controls/WarnOnce.h"

void ScrollUI::Awake() {
    _instance.KeepFirst(*this);
    gameObject().SetActive(false);
}

void ScrollUI::OnEnable() {
    if (!_isEnabled.get()) gameObject().SetActive(false);
}

void ScrollUI::SetEnabled(bool enabled) {
    // Stored before the object is switched, because OnEnable reads the flag and hides the object
    // while it is false.
    _isEnabled = enabled;
    ScrollUI* control = Instance();
    if (!control) return WarnOnce(_warned, "ScrollUI.SetEnabled: the scene has no scroll control");
    control->gameObject().SetActive(enabled);
}
