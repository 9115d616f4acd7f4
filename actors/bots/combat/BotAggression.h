#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

namespace engine {
class Template;
}

namespace Korvane {
class LaserProjectileVFX;
}

namespace Korvane::Bots {

class BotHealth;
class BotWeapons;

// A bot that fights back: it holds a target, charges a shot at its weapon's rate and fires
// it half a second after the charge completes. The brain (which does not link the guns)
// sets the target and drives the charge through this header alone: the charge is inline.
class BotAggression : public Behaviour {
public:
    static constexpr float kShootDelay = 0.5f;
    static constexpr int kPistolDamage = 45;
    static constexpr int kLaserDamage = 100;
    static constexpr int kShotgunDamage = 120;
    static constexpr int kShotgunPellets = 6;
    static constexpr float kShotgunSpread = 0.6f;
    static constexpr float kJavelinSpeed = 200;
    static constexpr float kJavelinAcceleration = 100;

    Ref<Transform> _gunPosition;
    int _shootLayers = -1;
    Ref<BotWeapons> _weapon;
    const Template* _bloodFXTemplate = nullptr;
    Ref<Transform> _aim;
    const Template* _bulletTracerTemplate = nullptr;
    const Template* _javelinProjectile = nullptr;
    const Template* _granade = nullptr;
    Ref<LaserProjectileVFX> _laser;
    float AdditiveDamage = 1;
    Ref<BotHealth> _botHealth;
    Ref<Transform> Target;
    float _prepareGunTime = 0;
    bool _isShootPrepared = false;
    Event<> OnShootPreparing;

    void SetTarget(Transform* target) { Target = Ref<Transform>(target); }
    bool InShootingPosition() const { return _prepareGunTime > 0 || _isShootPrepared; }

    // Advances the charge by this frame; a completed charge fires half a second later.
    void PrepareToShoot() {
        if (_isShootPrepared) return;
        _prepareGunTime += Time::deltaTime() * ChargeRate();
        if (_prepareGunTime < 1) return;
        _isShootPrepared = true;
        _prepareGunTime = 0;
        OnShootPreparing.Invoke();
        Invoke("Shoot", kShootDelay, [this] { Shoot(); });
    }

    BotAggression();

    // Fires the charged shot at the target.
    void Shoot() { _operations->shoot(*this); }
    // How much faster than one charge per second this bot's weapon charges.
    float ChargeRate() const { return _operations->chargeRate(*this); }
    // Damage `base` scaled by AdditiveDamage, rounded half to even.
    static int ScaledDamage(float scale, int base);

    void Awake() override { _operations->awake(*this); }
    void OnDisable() override { _operations->disabled(*this); }

private:
    // Every virtual step is defined here, so the type's identity is emitted wherever the
    // brain looks the component up; the work is reached through a table the constructor
    // (in the guns' library) sets.
    struct Operations {
        void (*shoot)(BotAggression&);
        float (*chargeRate)(const BotAggression&);
        void (*awake)(BotAggression&);
        void (*disabled)(BotAggression&);
    };
    static const Operations kOperations;
    const Operations* _operations;

    void Fire();
    float Rate() const;
    void Wake();
    void Disabled();
    void Javelin(const Vector3& target);
    void Grenade();
    void Tracer(const Vector3& target);
};

} // namespace Korvane::Bots
