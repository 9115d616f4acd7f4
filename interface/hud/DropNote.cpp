/*
 * Small HUD widgets that write what they are given into optional image and text fields, skipping a
 * field that is not set.
 */
#include "interface/hud/DropNote.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

void DropNote::SetSprite(std::shared_ptr<Sprite> sprite) {
    if (_itemImage) _itemImage->SetSprite(std::move(sprite));
}

void DropNote::SetText(const std::string& text) {
    if (!_textField) return;
    _textField->gameObject().SetActive(true);
    _textField->SetText(text);
}

void DropNote::SetCount(const std::string& count, Color color) {
    if (!_countField) return;
    _countField->gameObject().SetActive(true);
    _countField->SetText(count);
    _countField->color = color;
}

void SyrangeUI::SetIcon(int index) {
    // An index outside the list keeps the icon already shown: with three icons, -1 and 3 are both
    // ignored.
    if (!_syrangeIcon || index < 0 || index >= static_cast<int>(_syrangeIcons.size())) return;
    _syrangeIcon->SetSprite(_syrangeIcons[static_cast<size_t>(index)]);
}

void SyrangeUI::SetCount(int count) {
    if (_count) _count->SetText(std::to_string(count));
}

void FillLoading::Start() {
    Image* image = _image.get();
    if (!image) return;
    Ref<Image> target(image);
    // With _time at 1 the image is full about 1.3 seconds after the start: 0.3 of delay, then 1 of
    // filling. The lambdas test their reference because the image may go first.
    Tweens::To<float>([target] { return target ? target->fillAmount() : 0.0f; },
                      [target](float amount) {
                          if (target) target->SetFillAmount(amount);
                      },
                      1.0f, _time)
        .SetDelay(0.3f)
        .SetTarget(*image);
}
