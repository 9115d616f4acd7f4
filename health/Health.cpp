/*
 * Changes HP with saturating arithmetic and reports it through events, sending the bar value as
 * thousandths of TotalHP. Damage that leaves HP at 0 or below goes to DeathHandler, where IsDead
 * holds back a second OnDeath until ResetHP clears it. Timed invulnerability runs in coroutines
 * whose deadlines are also kept in a list, so that OnEnable can take them up again.
 */
#include "health/Health.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <climits>

namespace Korvane {

void Health::Awake() {
    TotalHP = HP;
}

void Health::OnEnable() {
    // Timed invulnerability keeps its deadlines while the object is inactive.
    const double now = Time::timeAsDouble();
    // InvulFor puts its deadline back into the member list, so the loop walks a moved-out copy and
    // no deadline is held twice.
    auto deadlines = std::move(_invulDeadlines);
    _invulDeadlines.clear();
    for (double deadline : deadlines) {
        if (now >= deadline) {
            IsInvul = false;
        } else {
            StartRoutine(InvulFor(deadline));
        }
    }
    if (TotalHP > 0) ResetHP();
}

int Health::Thousandths() const {
    if (TotalHP == 0) return 0;
    // Multiplied in 64 bits, since HP * 1000 can exceed an int. HP 50 of 200 gives 250, and an
    // overkill to -20 gives -100.
    return SaturateToInt(static_cast<int64_t>(HP) * 1000 / TotalHP);
}

void Health::ApplyDamage(int damage) {
    if (IsInvul) return;
    HP = SatSub(HP, damage);
    Publish(Thousandths());
    if (HP <= 0) {
        DeathHandler();
    } else {
        TakeDamageHandler();
    }
}

void Health::TakeDamageHandler() {
    OnDamaged.Invoke();
    Publish(Thousandths());
}

void Health::DeathHandler() {
    if (IsDead) return;
    IsDead = true;
    OnDeath.Invoke();
}

void Health::Kill() {
    OnFastDeath.Invoke();
    ApplyDamage(INT_MAX);
    Publish(0);
}

void Health::KillNow() {
    OnFastDeath.Invoke();
    // Going around ApplyDamage means neither IsInvul nor an override that absorbs damage can stop
    // this death.
    HP = SatSub(HP, INT_MAX);
    Publish(0);
    DeathHandler();
}

void Health::ResetHP() {
    IsDead = false;
    HP = TotalHP;
    Publish(Thousandths());
    OnReset.Invoke();
}

void Health::Heal(int amount) {
    HP = std::min(TotalHP, SatAdd(HP, amount));
    OnHealed.Invoke();
    Publish(Thousandths());
}

void Health::SetInvul(float seconds) {
    IsInvul = true;
    double deadline = Time::timeAsDouble() + seconds;
    if (!gameObject().activeInHierarchy()) {
        // Only the deadline is stored while inactive; OnEnable starts the wait or, if the time has
        // passed, clears the flag.
        _invulDeadlines.push_back(deadline);
        return;
    }
    StartRoutine(InvulFor(deadline));
}

Routine Health::InvulFor(double deadline) {
    _invulDeadlines.push_back(deadline);
    co_await Seconds(deadline - Time::timeAsDouble());
    auto found = std::find(_invulDeadlines.begin(), _invulDeadlines.end(), deadline);
    if (found != _invulDeadlines.end()) _invulDeadlines.erase(found);
    IsInvul = false;
}

void Health::DamagePoint(const Vector3& point, const Vector3& normal, Transform* hit) {
    OnDamagedPoint.Invoke(point, normal, hit);
}

void Health::DamageCritPoint(const Vector3& point, const Vector3& normal, Transform* hit) {
    OnCritDamagedPoint.Invoke(point, normal, hit);
}

void Health::SetDamageSource(GameObject* source, const Vector3& sourcePoint) {
    DamageSource = Ref<GameObject>(source);
    DamageSourcePoint = sourcePoint;
    OnDamagedSource.Invoke(source);
}

} // namespace Korvane
