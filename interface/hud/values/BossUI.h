#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "engine/core/TimeSpan.h"
#include "engine/core/Vector.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Korvane {
class Health;
}

// The boss interface hub: a boss encounter tells the boss bar what to show.
class BossEventsStatic {
public:
    static inline engine::Static<engine::Event<engine::GameObject*>> OnSetBoss;
    static inline engine::Static<engine::Event<>> OnShowTimer;
    // Seconds left of the fight.
    static inline engine::Static<engine::Event<int>> OnTickTimer;
    static inline engine::Static<engine::Event<>> OnHideTimer;
    static inline engine::Static<engine::Event<Korvane::Health&>> OnActivateBoss;
};

// The boss bar: a fill that shows the boss's health at once and a sub-fill that trails
// behind it, and the fight's timer. It follows one boss's health at a time and lets go of it
// at zero.
class BossUINoMask : public engine::Behaviour {
public:
    static constexpr const char* kTimerFormat = "Boss fight: {0:00}:{1:00}";

    engine::Ref<engine::Image> _healthFill;
    engine::Ref<engine::Image> _healthSubFill;
    engine::Ref<engine::Text> _timerField;
    engine::Ref<Korvane::Health> bossHealth;

    void AttachBossHealth(Korvane::Health& health);
    // v in thousandths of the boss's maximum.
    void UpdateHealth(int thousandths);
    void UpdateTimer(int seconds);
    void ShowTimer();
    void HideTimer();

    void Awake() override;
    void OnDestroy() override;

private:
    void Detach();
    void SetWidth(engine::Image& image, engine::Vector2 full, float share);
    void TweenWidth(engine::Image& image, engine::Vector2 full, float share, float duration, float delay);

    engine::Vector2 _healthFillSize;
    engine::Vector2 _healthSubFillSize;
    engine::TimeSpan _displayTimer;
    engine::Connection _healthConnection;
    std::vector<engine::Subscription> _hub;
};

// The older boss bar on fill amounts; nothing subscribes it, a scene may call it.
class BossUI : public engine::Behaviour {
public:
    engine::Ref<engine::Image> _healthFill;
    engine::Ref<engine::Image> _healthSubFill;
    engine::Ref<engine::Text> _timerField;

    void UpdateHealth(int hp, int maxHp);
    void UpdateTimer(int seconds);
    void ShowTimer();
    void HideTimer();

private:
    void TweenFill(engine::Image& image, float to, float duration, float delay);
    engine::TimeSpan _displayTimer;
};
