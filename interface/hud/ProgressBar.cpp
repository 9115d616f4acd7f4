/*
 * Shows and hides a bar through tweens on its scale, opacity and fill. Awake puts it at zero scale
 * and zero alpha, so the first UpdateUI has something to grow from. Hide runs the same tweens
 * backwards and switches the object off at the end.
 */
#include "interface/hud/ProgressBar.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {
// The tween reads and writes through a reference that is tested each time, since the group may be
// destroyed while it runs.
Tween FadeGroup(CanvasGroup& group, float to, float duration) {
    Ref<CanvasGroup> target(&group);
    return Tweens::To<float>([target] { return target ? target->alpha : 0.0f; },
                             [target](float alpha) {
                                 if (target) target->alpha = alpha;
                             },
                             to, duration)
        .SetTarget(group);
}

Tween Fill(Image& image, float to, float duration) {
    Ref<Image> target(&image);
    return Tweens::To<float>([target] { return target ? target->fillAmount() : 0.0f; },
                             [target](float amount) {
                                 if (target) target->SetFillAmount(amount);
                             },
                             to, duration)
        .SetTarget(image);
}
} // namespace

void ProgressBar::Awake() {
    if (_barTransform) _barTransform->SetLocalScale(Vector3::zero);
    if (_canvasGroup) _canvasGroup->alpha = 0;
}

void ProgressBar::UpdateUI(float currentValue, float maxValue) {
    // 30 of 120 gives 0.25; the test keeps a zero maximum out of the division.
    UpdateUI(maxValue > 0 ? currentValue / maxValue : 0.0f);
}

void ProgressBar::UpdateUI(float value) {
    gameObject().SetActive(true);
    if (_barTransform) Tweens::Scale(*_barTransform, Vector3::one, 0.2f);
    if (_canvasGroup) FadeGroup(*_canvasGroup, 1, 0.2f);
    if (_barSubFill) _barSubFill->SetFillAmount(value);
    // The fill waits out the 0.2 second pop and reaches the value at 0.7 seconds, trailing the
    // sub-fill.
    if (_barFill) Fill(*_barFill, value, 0.5f).SetDelay(0.2f);
}

void ProgressBar::Hide() {
    if (_canvasGroup) FadeGroup(*_canvasGroup, 0, 0.15f);
    // With no scale tween there is no completion to switch the object off, so it goes at once.
    if (!_barTransform) {
        gameObject().SetActive(false);
        return;
    }
    Ref<GameObject> self(&gameObject());
    // The scale takes 0.2 seconds and the fade 0.15, so the object stays on until both have
    // played.
    Tweens::Scale(*_barTransform, Vector3::zero, 0.2f).OnComplete([self] {
        if (self) self->SetActive(false);
    });
}
