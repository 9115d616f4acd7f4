#include "interface/controls/UIDefaultControls.h"

#include "engine/core/GameObject.h"

using namespace engine;

void UIDefaultControls::Awake() {
    _instance.KeepLast(*this);
}

void UIDefaultControls::SetEnabled(bool enabled) {
    if (UIDefaultControls* controls = Instance()) controls->gameObject().SetActive(enabled);
}
