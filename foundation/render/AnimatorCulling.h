#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

#include <vector>

namespace engine {
class Animator;
class AnimationPlayer;
class Renderer;
} // namespace engine

namespace Korvane {
class AnimatorCullingManager;
}

// Steps an animated body only every `Rate` seconds of gathered time, and not at all
// while its renderer is off screen or the world is frozen. The manager turns the
// measured distance into the rate once per second.
class AbstractAnimatorCulling : public engine::Component {
public:
    float Rate = 1.0f / 30.0f;

    float distance() const { return _distance; }
    void SetDistance(float value) { _distance = value; }

    engine::Ref<engine::Renderer> _refRenderer;
    // Its activation switches the throttle off, its deactivation on again.
    engine::Ref<Korvane::IActivatableDeactivatable> CounterActivate;

    void EnableThis() { SetEnabled(true); }
    void DisableThis() { SetEnabled(false); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    // Applies one step covering `gathered` seconds and enables the animated component.
    virtual void Step(float gathered) = 0;
    // Switches the animated component off (null-safe).
    virtual void DisableAnimated() = 0;
    bool IsVisible() const;

    engine::Ref<Korvane::AnimatorCullingManager> _manager;
    float _animatorUpdateDeltaTime = 0;
    float _updateDistanceTimer = 0;

private:
    void UpdateDistance();

    float _distance = 0;
    engine::Connection _onActivate;
    engine::Connection _onDeactivate;
};

namespace Korvane {

// Throttles the engine's animator through its playback speed.
class AnimatorCulling final : public AbstractAnimatorCulling {
public:
    Ref<Animator> _currentAnimator;

protected:
    void Step(float gathered) override;
    void DisableAnimated() override;
};

// Throttles the skeletal-animation player by advancing it by the gathered time at once.
// Only the throttle moves the player: it is taken off the per-frame evaluation when the
// throttle starts, so a frame in which it is enabled does not advance it twice.
class AnimatorCullingMixer final : public AbstractAnimatorCulling {
public:
    Ref<AnimationPlayer> _currentAnimator;

    void Start() override;

protected:
    void Step(float gathered) override;
    void DisableAnimated() override;
};

class AnimatorCullingManager final : public Component {
public:
    struct Setting {
        float distance = 0;
        float frameTime = 1.0f / 30.0f;
        int animatorCount = 0; // not used
        int maxAnimators = 0;  // not used
    };

    // The last manager to wake.
    static AnimatorCullingManager* Instance() { return _instance.get(); }

    Setting _settingClose;
    Setting _settingFar;

    void Register(AbstractAnimatorCulling& culling) { _cullingList.emplace_back(culling); }
    // Removes the first occurrence.
    void Unregister(AbstractAnimatorCulling& culling);
    int registeredCount() const { return static_cast<int>(_cullingList.size()); }

    // The step interval for a body `distance` metres away.
    float RateFor(float distance) const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void UpdateRates();

    std::vector<Ref<AbstractAnimatorCulling>> _cullingList;
    float _lastUpdateTime = 0;
    static inline SingleInstance<AnimatorCullingManager> _instance;
};

} // namespace Korvane
