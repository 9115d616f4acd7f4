/*
 * Changes the icon and caption of the hit button and of the optional button beside it. Awake
 * stores the authored face, which the reset methods put back. Every reference is checked
 * separately, so a button may lack an image or a label.
 */
#include "interface/controls/HitButtonSettings.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Korvane {

void HitButtonSettings::Awake() {
    _instance.KeepLast(*this);
    // Until this has run, the stored defaults are a null sprite and an empty string, and a reset
    // would apply those.
    if (engine::Image* image = _image.get()) _defaultSprite = image->sprite();
    if (engine::Text* text = _text.get()) _defaultText = text->text();
}

void HitButtonSettings::OverrideSprite(std::shared_ptr<Sprite> sprite) {
    if (engine::Image* image = _image.get()) {
        image->SetSprite(std::move(sprite));
        image->SetNativeSize();
    }
}

void HitButtonSettings::ResetSprite() {
    if (engine::Image* image = _image.get()) {
        image->SetSprite(_defaultSprite);
        // The size must follow the sprite, since the override may have resized the image.
        image->SetNativeSize();
    }
}

void HitButtonSettings::OverrideText(const std::string& text) {
    if (engine::Text* label = _text.get()) label->SetText(text);
}

void HitButtonSettings::ResetText() {
    if (engine::Text* label = _text.get()) label->SetText(_defaultText);
}

void HitButtonSettings::EnableMainButton(std::shared_ptr<Sprite> sprite, const std::string& text) {
    gameObject().SetActive(true);
    // The stored defaults are untouched, so a later reset still returns to the authored face.
    if (engine::Image* image = _image.get()) image->SetSprite(std::move(sprite));
    if (engine::Text* label = _text.get()) label->SetText(text);
}

void HitButtonSettings::DisableMainButton() {
    gameObject().SetActive(false);
}

void HitButtonSettings::EnableAdditionalButton(std::shared_ptr<Sprite> sprite, const std::string& text) {
    if (GameObject* button = _optionalButton.get()) button->SetActive(true);
    if (engine::Image* image = _optionalButtonImage.get()) image->SetSprite(std::move(sprite));
    if (engine::Text* label = _optionalButtonText.get()) label->SetText(text);
}

void HitButtonSettings::DisableAdditionalButton() {
    if (GameObject* button = _optionalButton.get()) button->SetActive(false);
}

} // namespace Korvane
