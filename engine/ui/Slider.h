#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue set by pressing or dragging along the
// slider. The fill rect's anchors grow with the value and the handle's anchors move
// with it; both are laid out inside their parents.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Direction direction = Direction::LeftToRight;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SceneEvent<float> onValueChanged;

    float minValue() const { return _min; }
    void SetMinValue(float value);
    float maxValue() const { return _max; }
    void SetMaxValue(float value);
    float value() const { return _value; }
    // Clamped (and rounded with wholeNumbers); raises onValueChanged when it changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;

    void OnEnable() override;
    void UpdateVisuals();

private:
    void Set(float value, bool notify);
    void FollowPointer(const PointerEventData& data);

    float _min = 0;
    float _max = 1;
    float _value = 0;
};

} // namespace engine
