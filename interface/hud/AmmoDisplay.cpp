/*
 * Static calls write and show one HUD count through the registered instance, and do nothing
 * without an instance or a text field.
 */
#include "interface/hud/AmmoDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

using namespace engine;

void AmmoDisplay::Awake() {
    // An instance that is not kept leaves its field as it was.
    if (!_instance.KeepFirst(*this)) return;
    if (_textField) _textField->gameObject().SetActive(false);
}

void AmmoDisplay::SetAmmoText(int count) {
    if (AmmoDisplay* display = Instance(); display && display->_textField)
        display->_textField->SetText(std::to_string(count));
}

void AmmoDisplay::SetEnable(bool shown) {
    if (AmmoDisplay* display = Instance(); display && display->_textField)
        display->_textField->gameObject().SetActive(shown);
}
