/*
 * Drives two boss bars that share one look: the main fill jumps to the new health while a second
 * fill follows by tween. BossUINoMask subscribes to the static boss events, attaches to the health
 * it is handed and scales image widths by the thousandths that health publishes. BossUI gets hit
 * points and a maximum by direct call and works on fill amounts instead. In both, showing the
 * timer also grows the fills to full.
 */
#include "interface/hud/values/BossUI.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "health/Health.h"

using namespace engine;

// The subscriptions last until OnDestroy, not just while enabled, so a bar whose object is
// switched off still hears of a boss and UpdateHealth can switch it on again.
void BossUINoMask::Awake() {
    _hub.emplace_back(BossEventsStatic::OnShowTimer.get(),
                      BossEventsStatic::OnShowTimer->Add(this, [this] { ShowTimer(); }));
    _hub.emplace_back(
        BossEventsStatic::OnTickTimer.get(),
        BossEventsStatic::OnTickTimer->Add(this, [this](int seconds) { UpdateTimer(seconds); }));
    _hub.emplace_back(BossEventsStatic::OnHideTimer.get(),
                      BossEventsStatic::OnHideTimer->Add(this, [this] { HideTimer(); }));
    _hub.emplace_back(
        BossEventsStatic::OnActivateBoss.get(),
        BossEventsStatic::OnActivateBoss->Add(this, [this](Korvane::Health& h) { AttachBossHealth(h); }));
    if (_timerField) _timerField->gameObject().SetActive(false);
    // The authored sizes stand for full health. They are taken before any update shrinks the
    // images, since every later width is a share of them.
    if (_healthFill) _healthFillSize = _healthFill->rectTransform().sizeDelta();
    if (_healthSubFill) _healthSubFillSize = _healthSubFill->rectTransform().sizeDelta();
}

void BossUINoMask::OnDestroy() {
    _hub.clear();
    Detach();
}

void BossUINoMask::Detach() {
    // The connection is removed while the reference still leads to the health that owns the event;
    // clearing the reference first would leave the callback connected.
    if (Korvane::Health* health = bossHealth.get()) health->OnValueChanged().Remove(_healthConnection);
    bossHealth = Ref<Korvane::Health>();
    _healthConnection = {};
}

void BossUINoMask::AttachBossHealth(Korvane::Health& health) {
    // Announcing the same boss twice neither connects a second callback nor redraws the bar.
    if (bossHealth.get() == &health) return;
    Detach();
    bossHealth = Ref<Korvane::Health>(&health);
    _healthConnection = health.OnValueChanged().Add(this, [this](int v) { UpdateHealth(v); });
    // The product is taken in 64 bits because a value above 2,147,483 times 1000 overflows an int.
    // A value of 150 with a total of 400 gives 375; a total of 0 gives 0 without dividing.
    UpdateHealth(health.TotalHP == 0
                     ? 0
                     : static_cast<int>(static_cast<int64_t>(health.Value()) * 1000 / health.TotalHP));
}

void BossUINoMask::UpdateHealth(int thousandths) {
    // At zero the bar stops following the boss but still runs on, so the main fill empties at once
    // and the sub-fill drains after it.
    if (thousandths == 0) Detach();
    gameObject().SetActive(true);
    const float share = thousandths * 0.001f;
    if (Image* fill = _healthFill.get()) SetWidth(*fill, _healthFillSize, share);
    // The sub-fill waits 0.2 seconds, then takes 0.5 to catch up. For 375 the share is 0.375, so a
    // bar 400 wide shrinks to 150.
    if (Image* sub = _healthSubFill.get()) TweenWidth(*sub, _healthSubFillSize, share, 0.5f, 0.2f);
}

void BossUINoMask::UpdateTimer(int seconds) {
    _displayTimer = TimeSpan::FromSeconds(seconds);
    // 125 seconds are 2 minutes and 5 seconds, shown as "Boss fight: 02:05".
    if (_timerField)
        _timerField->SetText(Format(kTimerFormat, _displayTimer.Minutes(), _displayTimer.Seconds()));
}

void BossUINoMask::ShowTimer() {
    if (_timerField) _timerField->gameObject().SetActive(true);
    if (Image* sub = _healthSubFill.get()) TweenWidth(*sub, _healthSubFillSize, 1, 1, 0);
    if (Image* fill = _healthFill.get()) TweenWidth(*fill, _healthFillSize, 1, 1.1f, 0);
}

void BossUINoMask::HideTimer() {
    if (_timerField) _timerField->gameObject().SetActive(false);
}

void BossUINoMask::SetWidth(Image& image, Vector2 full, float share) {
    image.rectTransform().SetSizeDelta(Vector2(full.x * share, full.y));
}

void BossUINoMask::TweenWidth(Image& image, Vector2 full, float share, float duration, float delay) {
    // The tween runs on after this call, so its callbacks hold a Ref and test it each time:
    // without an image they read 0 and write nothing. Reading the current width makes a new tween
    // start from where the bar stands.
    Ref<Image> target(&image);
    Tweens::To<float>([target] { return target ? target->rectTransform().sizeDelta().x : 0.0f; },
                      [target, full](float width) {
                          if (target) target->rectTransform().SetSizeDelta(Vector2(width, full.y));
                      },
                      full.x * share, duration)
        .SetDelay(delay)
        .SetTarget(image);
}

void BossUI::UpdateHealth(int hp, int maxHp) {
    gameObject().SetActive(true);
    // Divided as floats, since integers would cut every partial share to 0: 30 of 120 gives 0.25.
    const float share = maxHp == 0 ? 0.0f : static_cast<float>(hp) / static_cast<float>(maxHp);
    if (_healthFill) _healthFill->SetFillAmount(share);
    if (Image* sub = _healthSubFill.get()) TweenFill(*sub, share, 0.5f, 0.2f);
}

void BossUI::UpdateTimer(int seconds) {
    _displayTimer = TimeSpan::FromSeconds(seconds);
    if (_timerField) _timerField->SetText("Boss fight: " + FormatTimeSpan(_displayTimer, "mm':'ss"));
}

void BossUI::ShowTimer() {
    if (_timerField) _timerField->gameObject().SetActive(true);
    if (Image* sub = _healthSubFill.get()) TweenFill(*sub, 1, 1, 0);
    if (Image* fill = _healthFill.get()) TweenFill(*fill, 1, 1.1f, 0);
}

void BossUI::HideTimer() {
    if (_timerField) _timerField->gameObject().SetActive(false);
}

void BossUI::TweenFill(Image& image, float to, float duration, float delay) {
    Ref<Image> target(&image);
    Tweens::To<float>([target] { return target ? target->fillAmount() : 0.0f; },
                      [target](float amount) {
                          if (target) target->SetFillAmount(amount);
                      },
                      to, duration)
        .SetDelay(delay)
        .SetTarget(image);
}
