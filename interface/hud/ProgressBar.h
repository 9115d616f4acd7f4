#pragma once

#include "engine/async/Behaviour.h"

namespace engine {
class CanvasGroup;
class Image;
} // namespace engine

// A bar that pops in to show a fraction (the sub-fill at once, the fill catching up) and pops
// out again.
class ProgressBar : public engine::Behaviour {
public:
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::Transform> _barTransform;
    engine::Ref<engine::Image> _barFill;
    engine::Ref<engine::Image> _barSubFill;

    // A maximum of 0 or less shows an empty bar.
    void UpdateUI(float currentValue, float maxValue);
    void UpdateUI(float value);
    void Hide();

    void Awake() override;
};
