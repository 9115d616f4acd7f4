/*
 * Resolves a bot's charged shot. The header's inline charge calls in through kOperations, first
 * for the weapon's rate and later for the shot itself. A shot casts a ray from the gun to the
 * target, and it goes on only if the ray strikes something outside the play-area layer. The
 * weapon's type then decides between instant damage with a drawn effect and a pooled projectile
 * that carries on by itself.
 */
#include "actors/bots/combat/BotAggression.h"

#include "actors/bots/BotHealth.h"
#include "actors/bots/combat/BotWeapons.h"
#include "actors/bots/combat/ShootTracer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "health/Health.h"
#include "weapons/LaserProjectileVFX.h"
#include "weapons/projectiles/Explosible.h"
#include "weapons/projectiles/PhysicalProjectile.h"
#include "weapons/projectiles/TweenProjectile.h"

#include <cmath>

namespace Korvane::Bots {

namespace {
// Enabled play-area volumes stop a shot: the player behind one is out of reach.
constexpr int kPlayAreaLayer = 4;
} // namespace

// The order must match the fields of Operations: shoot, chargeRate, awake, disabled. Three of them
// share one signature, so swapping those would still compile.
const BotAggression::Operations BotAggression::kOperations{
    [](BotAggression& self) { self.Fire(); },
    [](const BotAggression& self) { return self.Rate(); },
    [](BotAggression& self) { self.Wake(); },
    [](BotAggression& self) { self.Disabled(); },
};

BotAggression::BotAggression() : _operations(&kOperations) {}

void BotAggression::Wake() {
    _botHealth = Ref<BotHealth>(GetComponent<BotHealth>());
}

void BotAggression::Disabled() {
    // A named call outlives its owner's despawn: a pooled or broken-up bot must not fire
    // the shot it charged, nor come back from the pool with a charge half done.
    CancelInvoke("Shoot");
    // PrepareToShoot returns at once while this flag is set. Left set after the cancel, it would
    // keep the bot from charging again.
    _isShootPrepared = false;
    _prepareGunTime = 0;
}

// The rate multiplies frame time and a charge completes at 1. The AK's 60 fills it in a sixtieth
// of a second, the grenade launcher's 0.35 in about 2.9 s and the others in one second, with
// kShootDelay on top.
float BotAggression::Rate() const {
    BotWeapons* weapons = _weapon.get();
    if (!weapons) return 1;
    switch (weapons->Type) {
    case BotWeapons::WeaponType::AK:
        return 60;
    case BotWeapons::WeaponType::GrenadeLauncher:
        return 0.35f;
    default:
        return 1;
    }
}

int BotAggression::ScaledDamage(float scale, int base) {
    // nearbyint follows the default rounding mode, to the nearest with halves to even.
    return static_cast<int>(std::nearbyint(scale * static_cast<float>(base)));
}

void BotAggression::Fire() {
    // Cleared before the early returns, so a shot without a target or with a blocked line still
    // lets the next charge begin.
    _isShootPrepared = false;
    Transform* target = Target.get();
    if (!target) return;
    BotWeapons* weapons = _weapon.get();
    if (weapons) weapons->Shoot();

    Transform* gun = _gunPosition.get();
    const Vector3 from = gun ? gun->position() : transform().position();
    const Vector3 to = target->position();
    const Vector3 line = to - from;
    const float distance = line.Magnitude();
    // So short a line gives no usable direction, and a zero length would divide by zero below.
    if (distance < 1e-4f) return;
    RaycastHit hit;
    // The ray is only as long as the line to the target, so nothing beyond the target is struck.
    // Whatever stands in the way takes the hit instead.
    if (!Physics::Raycast(from, line / distance, hit, distance, _shootLayers)) return;
    Collider* struck = hit.collider.get();
    if (!struck || struck->gameObject().layer() == kPlayAreaLayer) return;

    // The collider may sit below the object that holds the Health. A null victim still gets the
    // effects and projectiles, only no damage.
    Health* victim = struck->gameObject().GetComponentInParent<Health>();
    const auto type = weapons ? weapons->Type : BotWeapons::WeaponType::Shotgun;
    int damage = 0;
    switch (type) {
    case BotWeapons::WeaponType::Deagle:
    case BotWeapons::WeaponType::AK:
        Tracer(to);
        damage = ScaledDamage(AdditiveDamage, kPistolDamage);
        break;
    case BotWeapons::WeaponType::EsIdlearm:
        if (LaserProjectileVFX* laser = _laser.get()) {
            Transform* aim = _aim.get();
            laser->CastLaser(aim ? aim->position() : from, to);
        }
        damage = ScaledDamage(AdditiveDamage, kLaserDamage);
        break;
    case BotWeapons::WeaponType::Shotgun:
        // The pellets are drawn, not cast: the damage is applied once for the whole shot, 120 at
        // scale 1, however the tracers scatter.
        for (int pellet = 0; pellet < kShotgunPellets; ++pellet)
            Tracer(to + Vector3(Random::Range(-kShotgunSpread, kShotgunSpread),
                                Random::Range(-kShotgunSpread, kShotgunSpread),
                                Random::Range(-kShotgunSpread, kShotgunSpread)));
        damage = ScaledDamage(AdditiveDamage, kShotgunDamage);
        break;
    case BotWeapons::WeaponType::RocketLauncher:
        Javelin(to);
        return;
    case BotWeapons::WeaponType::GrenadeLauncher:
        Grenade();
        return;
    }
    if (!victim) return;
    victim->ApplyDamage(damage);
    // HP is read after the damage, so a killing shot spawns no blood.
    if (victim->HP > 0 && _bloodFXTemplate) Pool::Spawn(*_bloodFXTemplate, hit.point, Quaternion::identity);
}

void BotAggression::Tracer(const Vector3& target) {
    if (!_bulletTracerTemplate) return;
    Transform* aim = _aim.get();
    const Vector3 at = aim ? aim->position() : transform().position();
    if (auto* tracer = Pool::Spawn<ShootTracer>(*_bulletTracerTemplate, at, Quaternion::identity))
        tracer->Init(target);
}

void BotAggression::Javelin(const Vector3& target) {
    Transform* aim = _aim.get();
    if (!_javelinProjectile || !aim) return;
    GameObject& shot = Pool::Spawn(*_javelinProjectile, aim->position(), aim->rotation());
    if (auto* javelin = shot.GetComponent<TweenProjectile>())
        javelin->JavelinMove(aim->position(), kJavelinSpeed, target, kJavelinAcceleration);
    if (auto* explosive = shot.GetComponentInChildren<Explosible>(true)) {
        BotHealth* health = _botHealth.get();
        explosive->Owner = Ref<GameObject>(health ? &health->gameObject() : &gameObject());
    }
}

void BotAggression::Grenade() {
    Transform* aim = _aim.get();
    if (!_granade || !aim) return;
    auto* grenade = Pool::Spawn<PhysicalProjectile>(*_granade, aim->position(), aim->rotation());
    if (!grenade) return;
    if (Rigidbody* body = grenade->Body.get()) {
        body->SetPosition(aim->position());
        body->SetRotation(aim->rotation());
    }
    const int a = Random::Range(15, 30);
    const int b = Random::Range(7, 14);
    const float t = Random::Value();
    // Blends from a to b by t: 20, 10 and 0.25 give 17.5. The result stays between 7 and 30.
    grenade->Launch(aim->forward(), static_cast<float>(a) + static_cast<float>(b - a) * t);
}

} // namespace Korvane::Bots
