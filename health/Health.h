#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"
#include "health/IPublicValue.h"

#include <vector>

namespace Korvane {

// Integer hit points of every damageable object, with invulnerability, a death that
// happens once per life, fast deaths and resurrection. Listeners rely on the order
// of its events (see ApplyDamage, Kill, KillNow, ResetHP, Heal).
class Health : public Behaviour, public IPublicValue<int> {
public:
    // The editor's value is also the maximum (copied into TotalHP when it wakes).
    int HP = 0;
    int TotalHP = 0;
    Ref<Transform> Center;
    Ref<GameObject> DamageSource;
    Vector3 DamageSourcePoint = Vector3::zero;
    Ref<Health> DamageSourceHealth;
    bool IsDead = false;
    bool IsInvul = false;
    bool IsStunned = false;
    bool IsCombat = false;

    Event<> OnDamaged;
    Event<> OnHealed;
    Event<Vector3, Vector3, Transform*> OnDamagedPoint;
    Event<Vector3, Vector3, Transform*> OnCritDamagedPoint;
    Event<> OnDeath;
    Event<> OnFastDeath;
    Event<GameObject*> OnDamagedSource;
    Event<> OnReset;

    int Value() const override { return HP; }
    Event<int>& OnValueChanged() override { return _onValueChanged; }

    void Awake() override;
    void OnEnable() override;

    virtual void ApplyDamage(int damage);
    virtual void TakeDamageHandler();
    virtual void DeathHandler();
    virtual void ResetHP();
    virtual void Heal(int amount);

    void Kill();
    void KillNow();
    void SetInvul(bool flag) { IsInvul = flag; }
    // Invulnerable for `seconds` of game time; each call clears the flag when its own
    // time is up, also if the object was inactive meanwhile.
    void SetInvul(float seconds);
    void DamagePoint(const Vector3& point, const Vector3& normal, Transform* hit);
    void DamageCritPoint(const Vector3& point, const Vector3& normal, Transform* hit);
    void SetDamageSource(GameObject* source, const Vector3& sourcePoint);
    void SetTotalHP(int value) { TotalHP = value; }
    void SetStunned(bool value) { IsStunned = value; }

protected:
    // HP in thousandths of TotalHP (0 when there is no maximum).
    int Thousandths() const;
    void Publish(int value) { _onValueChanged.Invoke(value); }

private:
    Routine InvulFor(double deadline);

    Event<int> _onValueChanged;
    std::vector<double> _invulDeadlines;
};

} // namespace Korvane
