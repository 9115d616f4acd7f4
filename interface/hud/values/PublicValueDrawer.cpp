/*
 * Binds HUD elements to components that publish a value, without polling. Each binding looks up
 * the typed interface on its component, puts the element in a first state and subscribes for later
 * changes. The text and the width bar subscribe while enabled; the state control keeps its
 * subscription through disabling.
 */
#include "interface/hud/values/PublicValueDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "health/Health.h"
#include "health/IPublicValue.h"

#include <string>

using namespace engine;

namespace {
template <class T>
Korvane::IPublicValue<T>* SourceOf(const Ref<Component>& component) {
    // Null when the reference is empty or its component does not publish this type; callers then
    // bind nothing.
    return dynamic_cast<Korvane::IPublicValue<T>*>(component.get());
}
} // namespace

int PublicValueDrawer::Displayed(Component* source, int published) {
    // For a health the published number only signals a change and the text comes from HP: 500
    // published at 60 hit points shows 60. HP must therefore be updated before the health
    // publishes.
    if (auto* health = dynamic_cast<Korvane::Health*>(source)) return health->HP;
    return published;
}

void PublicValueDrawer::OnEnable() {
    auto* source = SourceOf<int>(_publicValue);
    if (!source) return;
    // Catches up with changes made while this was disabled.
    Write(source->Value());
    _subscription = Subscription(source->OnValueChanged(),
                                 source->OnValueChanged().Add(this, [this](int value) { Write(value); }),
                                 _publicValue.get());
}

void PublicValueDrawer::OnDisable() {
    _subscription.Reset();
}

void PublicValueDrawer::Write(int value) {
    if (_textField) _textField->SetText(std::to_string(Displayed(_publicValue.get(), value)));
}

void PublicValueWidthImage::Awake() {
    if (Image* image = _image.get()) {
        // Taken before OnEnable first overwrites the width, which would otherwise become the new
        // full size.
        const Vector2 size = image->rectTransform().sizeDelta();
        _defaultWidth = size.x;
        _defaultHeight = size.y;
    }
}

void PublicValueWidthImage::OnEnable() {
    // The bar stands at _startValue until the source next publishes.
    SetWidth(_startValue);
    auto* source = SourceOf<int>(_publicValue);
    if (!source) return;
    _subscription = Subscription(source->OnValueChanged(),
                                 source->OnValueChanged().Add(this, [this](int value) { SetWidth(value); }),
                                 _publicValue.get());
}

void PublicValueWidthImage::OnDisable() {
    _subscription.Reset();
}

void PublicValueWidthImage::SetWidth(int thousandths) {
    // A bar 200 wide at 250 thousandths becomes 50 wide; the height stays.
    if (Image* image = _image.get())
        image->rectTransform().SetSizeDelta(Vector2(_defaultWidth * thousandths * 0.001f, _defaultHeight));
}

void PublicValueStateControl::Awake() {
    auto* source = SourceOf<bool>(_publicValue);
    if (!source) return;
    // Not tied to enabling: the callback switches off this very object, and a subscription dropped
    // then would miss the true that switches it on again.
    _subscription = Subscription(
        source->OnValueChanged(),
        source->OnValueChanged().Add(this, [this](bool value) { gameObject().SetActive(value); }),
        _publicValue.get());
    gameObject().SetActive(source->Value());
}
