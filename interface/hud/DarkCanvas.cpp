/*
 * Fades a canvas group with a tween, the static calls handing the work to the registered instance
 * without waiting for it to finish.
 */
#include "interface/hud/DarkCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;

void DarkCanvas::Awake() {
    _instance.KeepLast(*this);
    go = Ref<GameObject>(&gameObject());
}

void DarkCanvas::TweenCanvasS(float alpha) {
    TweenCanvasS(alpha, kDefaultDuration);
}

void DarkCanvas::TweenCanvasS(float alpha, float duration) {
    DarkCanvas* canvas = Instance();
    if (!canvas) return;
    canvas->TweenCanvas(alpha, duration).Forget(canvas);
}

Task<> DarkCanvas::TweenCanvas(float alpha, float duration) {
    if (go) go->SetActive(true);
    // Without a group there is nothing to await, so a target of 0 switches the object on and off
    // again in one call.
    Ref<CanvasGroup> group = _canvasGroup;
    if (group) {
        // Both lambdas hold their own reference and test it at each step, because the group may be
        // gone before the tween ends.
        Tween fade = Tweens::To<float>([group] { return group ? group->alpha : 0.0f; },
                                       [group](float value) {
                                           if (group) group->alpha = value;
                                       },
                                       alpha, duration)
                         .SetTarget(*group);
        co_await fade.Await();
    }
    // Only a fade to exactly 0 hides the fade's object; any other level stays on screen.
    if (alpha == 0 && go) go->SetActive(false);
}
