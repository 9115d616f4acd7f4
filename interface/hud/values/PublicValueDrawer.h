#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"

namespace engine {
class Image;
class Text;
} // namespace engine

// HUD bindings of values that publish themselves (IPublicValue): they listen while enabled
// and never poll. A health publishes thousandths of its maximum; the drawers turn that back
// into hit points where they show a number.

// The value as decimal text.
class PublicValueDrawer : public engine::Behaviour {
public:
    engine::Ref<engine::Text> _textField;
    // A component implementing IPublicValue<int>.
    engine::Ref<engine::Component> _publicValue;

    // The number shown for a published value: hit points for a health, the value itself
    // for anything else.
    static int Displayed(engine::Component* source, int published);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Write(int value);
    engine::Subscription _subscription;
};

// A bar whose width is its authored width times the published share (thousandths).
class PublicValueWidthImage : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Component> _publicValue;
    int _startValue = 1000;

    float defaultWidth() const { return _defaultWidth; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetWidth(int thousandths);
    float _defaultWidth = 0;
    float _defaultHeight = 0;
    engine::Subscription _subscription;
};

// Its own object is on while a published flag is true.
class PublicValueStateControl : public engine::Behaviour {
public:
    // A component implementing IPublicValue<bool>.
    engine::Ref<engine::Component> _publicValue;

    void Awake() override;

private:
    engine::Subscription _subscription;
};
