/*
 * Lowers the animation rate of distant characters and stops animating those not drawn. Each
 * culling component gathers frame time while visible, and once it reaches Rate, passes the whole
 * sum to Step, which enables the animated component until LateUpdate switches it off again. The
 * manager turns each registered component's distance into a Rate about once a second. The distance
 * is measured by the component itself, from the manager's position, so both sides must run for
 * rates to follow movement.
 */
#include "foundation/render/AnimatorCulling.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "foundation/time/GlobalFreezer.h"

#include <algorithm>

using engine::Time;

void AbstractAnimatorCulling::Start() {
    // The manager's object wakes before any body starts, so it is there by now.
    _manager = Korvane::AnimatorCullingManager::Instance();
    if (_manager) _manager->Register(*this);
    // The source works in reverse: its activation calls DisableThis and its deactivation calls
    // EnableThis.
    if (Korvane::IActivatableDeactivatable* source = CounterActivate.get()) {
        _onActivate = source->OnActivate().Add(this, [this] { DisableThis(); });
        _onDeactivate = source->OnDeactivate().Add(this, [this] { EnableThis(); });
    }
}

void AbstractAnimatorCulling::OnEnable() {
    // Start fills in the manager, so an enable before that registers nothing here and Start does
    // it instead.
    if (_manager) _manager->Register(*this);
}

void AbstractAnimatorCulling::OnDisable() {
    if (_manager) _manager->Unregister(*this);
}

void AbstractAnimatorCulling::OnDestroy() {
    if (Korvane::IActivatableDeactivatable* source = CounterActivate.get()) {
        source->OnActivate().Remove(_onActivate);
        source->OnDeactivate().Remove(_onDeactivate);
    }
}

// Without a renderer the body counts as unseen, so it never steps.
bool AbstractAnimatorCulling::IsVisible() const {
    engine::Renderer* renderer = _refRenderer.get();
    if (!renderer) return false;
    return engine::World::Current().System<engine::RenderSystem>().stats().Drew(renderer);
}

void AbstractAnimatorCulling::Update() {
    // Hidden or frozen time is not gathered, so the animation resumes where it paused instead of
    // jumping ahead.
    if (GlobalFreezer::IsFreezed() || !IsVisible()) return;
    // A rate of zero or less means no steps at all, not one every frame.
    if (Rate <= 0) {
        DisableAnimated();
    } else {
        _animatorUpdateDeltaTime += Time::deltaTime();
        if (_animatorUpdateDeltaTime >= Rate) {
            // The full sum is passed on, so overshoot is not lost: at a Rate of 0.05 with 0.02 s
            // frames, the third frame steps by 0.06.
            Step(_animatorUpdateDeltaTime);
            _animatorUpdateDeltaTime = 0;
        }
    }
    UpdateDistance();
}

void AbstractAnimatorCulling::UpdateDistance() {
    Korvane::AnimatorCullingManager* manager = _manager.get();
    if (!manager) return;
    _updateDistanceTimer -= Time::deltaTime();
    // A distance of zero counts as not yet measured, so the first visible update measures at once
    // instead of waiting out the timer.
    if (_updateDistanceTimer > 0 && _distance > 0) return;
    _distance = engine::Vector3::Distance(manager->transform().position(), transform().position());
    _updateDistanceTimer = 1.0f;
}

void AbstractAnimatorCulling::LateUpdate() {
    // The animated component runs only in the frames a step enabled it; a freeze keeps
    // it as it was after the last frame before.
    if (!GlobalFreezer::IsFreezed()) DisableAnimated();
}

namespace Korvane {

void AnimatorCulling::Step(float gathered) {
    Animator* animator = _currentAnimator.get();
    if (!animator) return;
    float frame = Time::unscaledDeltaTime();
    // The speed makes one enabled frame cover all the gathered time: 0.06 s gathered over a 0.02 s
    // frame gives speed 3. A zero-length frame gives speed 0 and avoids the division.
    animator->SetSpeed(frame > 0 ? gathered / frame : 0.0f);
    animator->SetEnabled(true);
}

void AnimatorCulling::DisableAnimated() {
    if (Animator* animator = _currentAnimator.get()) animator->SetEnabled(false);
}

void AnimatorCullingMixer::Start() {
    // Turned off because Step evaluates the player by hand with the gathered time; its own
    // per-frame evaluation would add to that.
    if (AnimationPlayer* player = _currentAnimator.get()) player->SetEvaluateByFrame(false);
    AbstractAnimatorCulling::Start();
}

void AnimatorCullingMixer::Step(float gathered) {
    AnimationPlayer* player = _currentAnimator.get();
    if (!player) return;
    player->Evaluate(gathered);
    player->SetEnabled(true);
}

void AnimatorCullingMixer::DisableAnimated() {
    if (AnimationPlayer* player = _currentAnimator.get()) player->SetEnabled(false);
}

void AnimatorCullingManager::Awake() {
    _instance.KeepLast(*this);
}

void AnimatorCullingManager::Unregister(AbstractAnimatorCulling& culling) {
    auto it =
        std::find_if(_cullingList.begin(), _cullingList.end(),
                     [&](const Ref<AbstractAnimatorCulling>& entry) { return entry.get() == &culling; });
    if (it != _cullingList.end()) _cullingList.erase(it);
}

// With close at 10 and 0 s, far at 50 and 0.1 s, a distance of 30 gives t = 20 / 50 = 0.4 and an
// interval of 0.04 s. At exactly 50 it is 0.08 s, and beyond that 0.1 s.
float AnimatorCullingManager::RateFor(float d) const {
    const Setting& c = _settingClose;
    const Setting& f = _settingFar;
    if (d < c.distance) return c.frameTime;
    if (d > f.distance) return f.frameTime;
    // Divided by the far distance itself, not the band's width: the interval reaches
    // the far value only past the far distance, where it jumps to it.
    float t = f.distance != 0 ? Mathf::Clamp01((d - c.distance) / f.distance) : 1.0f;
    return c.frameTime + t * (f.frameTime - c.frameTime);
}

void AnimatorCullingManager::Update() {
    _lastUpdateTime -= Time::deltaTime();
    if (_lastUpdateTime > 0) return;
    _lastUpdateTime = 1.0f;
    UpdateRates();
}

void AnimatorCullingManager::UpdateRates() {
    // Entries are weak references, so a component destroyed while still listed is skipped.
    for (const Ref<AbstractAnimatorCulling>& entry : _cullingList)
        if (AbstractAnimatorCulling* culling = entry.get()) culling->Rate = RateFor(culling->distance());
}

// No rates are computed while the manager is disabled, so every listed component gets a sixtieth
// of a second rather than keeping a slow rate from its last distance.
void AnimatorCullingManager::OnDisable() {
    for (const Ref<AbstractAnimatorCulling>& entry : _cullingList)
        if (AbstractAnimatorCulling* culling = entry.get()) culling->Rate = 1.0f / 60.0f;
}

} // namespace Korvane
