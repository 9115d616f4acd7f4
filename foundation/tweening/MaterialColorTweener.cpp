/*
 * Swaps a whole list of renderers to an effect material and tweens one of its properties, or
 * tweens a property on the materials already in place. For the swapping components, the forward
 * pass remembers the old material, assigns the new one and then fades. The backward pass starts
 * the fade and a detached wait of equal length, after which the remembered material goes back.
 * Renderers that no longer exist are skipped.
 */
#include "foundation/tweening/MaterialColorTweener.h"

#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"

#include <cmath>

namespace {

using engine::MaterialPtr;
using engine::Ref;
using engine::Renderer;

void GiveAll(const std::vector<Ref<Renderer>>& renderers, const MaterialPtr& material) {
    for (const Ref<Renderer>& entry : renderers)
        if (Renderer* renderer = entry.get()) renderer->SetSharedMaterial(material);
}

// One material stands for the whole list: the first live renderer's is returned, even when it is
// null, and Unprocess later gives it to every renderer.
MaterialPtr FirstMaterial(const std::vector<Ref<Renderer>>& renderers) {
    for (const Ref<Renderer>& entry : renderers)
        if (Renderer* renderer = entry.get()) return renderer->sharedMaterial();
    return nullptr;
}

// Rounds to the nearest millisecond instead of cutting off: 1.2346 s gives 1235, not 1234.
int Milliseconds(float seconds) {
    return static_cast<int>(std::lround(seconds * 1000.0f));
}

// The tweens write the renderer's own copy, never the shared effect material, and
// stop with the renderer.
engine::Tween ColorTween(Renderer& renderer, const std::string& name, const engine::Color& to,
                         float duration) {
    MaterialPtr material = renderer.material();
    return engine::Tweens::To<engine::Color>(
               [material, name] { return material->GetColor(name); },
               [material, name](engine::Color c) { material->SetColor(name, c); }, to, duration)
        .SetTarget(renderer);
}

// The material is passed in, unlike in ColorTween, so that Play can run one tween per material of
// a renderer.
engine::Tween FloatTween(Renderer& renderer, const MaterialPtr& material, const std::string& name, float to,
                         float duration) {
    return engine::Tweens::To<float>([material, name] { return material->GetFloat(name); },
                                     [material, name](float v) { material->SetFloat(name, v); }, to, duration)
        .SetTarget(renderer);
}

// The list and material are taken by value, so the coroutine keeps its own copies across the wait.
engine::Task<> RestoreAfter(float seconds, std::vector<Ref<Renderer>> renderers, MaterialPtr material) {
    co_await engine::Delay(Milliseconds(seconds));
    GiveAll(renderers, material);
}

} // namespace

void MaterialColorTweener::SwitchMaterial() {
    GiveAll(_renderers, _targetMaterial);
    _isMaterialSwitched = true;
}

void MaterialColorTweener::TweenAll(const engine::Color& to, float duration, engine::Ease ease) {
    for (const Ref<Renderer>& entry : _renderers)
        if (Renderer* renderer = entry.get())
            ColorTween(*renderer, _propertyName, to, duration).SetEase(ease).SetUpdate(_isUnscaled);
}

void MaterialColorTweener::Process() {
    // Must be read before the switch, or the effect material itself would be remembered as the one
    // to restore.
    _defaultMaterial = FirstMaterial(_renderers);
    GiveAll(_renderers, _targetMaterial);
    // Runs after the switch, since ColorTween fetches the renderer's material at once. The fade
    // starts from the value that material holds; _defaultValue is only the goal of the way back.
    TweenAll(_targetValue, _forwardTime, _forwardEase);
    _isMaterialSwitched = true;
}

void MaterialColorTweener::Unprocess() {
    TweenAll(_defaultValue, _backwardTime, engine::Ease::InSine);
    // The wait is in scaled time even when the fade is not.
    RestoreAfter(_backwardTime, _renderers, _defaultMaterial).Forget(this);
}

void MaterialPropertyTweener::SwitchMaterial() {
    GiveAll(_renderers, _targetMaterial);
    _isMaterialSwitched = true;
}

void MaterialPropertyTweener::TweenAll(float to, float duration, engine::Ease ease) {
    for (const Ref<Renderer>& entry : _renderers)
        if (Renderer* renderer = entry.get())
            FloatTween(*renderer, renderer->material(), _propertyName, to, duration).SetEase(ease);
}

void MaterialPropertyTweener::Process() {
    _defaultMaterial = FirstMaterial(_renderers);
    GiveAll(_renderers, _targetMaterial);
    TweenAll(_targetValue, _forwardTime, engine::Ease::OutSine);
    _isMaterialSwitched = true;
}

// Fade and wait both run in scaled time for _backwardTime, so slowing the game stretches them
// together.
void MaterialPropertyTweener::Unprocess() {
    TweenAll(_defaultValue, _backwardTime, engine::Ease::InSine);
    RestoreAfter(_backwardTime, _renderers, _defaultMaterial).Forget(this);
}

void TweenRenderersMaterialProperty::Play() {
    for (const Ref<Renderer>& entry : _renderers) {
        Renderer* renderer = entry.get();
        if (!renderer) continue;
        // Covers every material slot, where the tweeners above touch just the one from material();
        // empty slots are skipped.
        for (const MaterialPtr& material : renderer->materials())
            if (material)
                FloatTween(*renderer, material, _propertyName, _toValue, _duration)
                    .SetEase(engine::Ease::OutSine);
    }
}
