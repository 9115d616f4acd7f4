/*
 * Drives two guns that aim through an AimIK solver and fire on a timer. SetTarget takes a target
 * while none is held, raises the solver's weight to 1 and sets _nextShotTime; UpdateGun fires once
 * that time has passed. ClearTargetStart lowers the weight to 0, and ClearTarget drops the target
 * when the ramp arrives. The target stays held during the ramp, so a SetTarget call in that time
 * is ignored.
 */
#include "weapons/AIAimGuns.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ik/AimIK.h"
#include "engine/tween/Tweens.h"
#include "foundation/objects/LerpFollower.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/LaserBeamVisual.h"

namespace Korvane {

namespace {
// Tweens the solver's weight; `done` runs when it arrives.
void MixWeight(AimIK* solver, float to, float duration, std::function<void()> done = {}) {
    // With no solver there is nothing to ramp, but `done` must still run or the gun would keep its
    // target.
    if (!solver) {
        if (done) done();
        return;
    }
    Ref<AimIK> ref(solver);
    // Ends an earlier ramp, so two tweens don't write the weight together. It finds that ramp
    // through the SetTarget call below.
    Tweens::Kill(*solver);
    Tween tween = Tweens::To<float>([ref] { return ref ? ref->weight : 0.0f; },
                                    [ref](float v) {
                                        if (AimIK* s = ref.get()) s->weight = v;
                                    },
                                    to, duration);
    tween.SetTarget(*solver);
    if (done) tween.OnComplete(std::move(done));
}
} // namespace

// ---------------------------------------------------------------------------------
// Hitscan

void AIAimHitscanGun::SetTarget(Transform* target) {
    if (_target || !target) return;
    _target = Ref<Transform>(target);
    ::LerpFollower* follower = _targetFollower.get();
    if (follower) follower->Target = _target;
    if (AimIK* solver = _aimIK.get())
        solver->target = follower ? Ref<Transform>(&follower->transform()) : _target;
    MixWeight(_aimIK.get(), 1, kMixDuration);
    _nextShotTime = Time::time() + _shotDelay;
}

void AIAimHitscanGun::LateUpdate() {
    UpdateGun();
}

void AIAimHitscanGun::UpdateGun() {
    if (!_target) return;
    // Solved before the shot, so the muzzle has its new direction when the ray and the laser read
    // it.
    if (AimIK* solver = _aimIK.get()) solver->Solve();
    if (!(Time::time() > _nextShotTime)) return;
    // With a delay of 1, a shot at 1.0 s moves the next to 2.0. DisableLaser starts the lowering
    // at 1.2, which moves it to 2.2, and the target is gone by 1.6: one shot per target.
    _nextShotTime = Time::time() + _shotDelay;
    Shoot(0);
    if (LaserBeamVisual* laser = _laser.get()) {
        if (Transform* aim = AimTransform.get()) {
            laser->transform().SetPosition(aim->position());
            laser->transform().SetRotation(Quaternion::LookRotation(aim->forward()));
        }
        laser->gameObject().SetActive(true);
    }
    // A routine left from an earlier shot would switch the new flash off too soon.
    if (_disableLaserRoutine) StopRoutine(_disableLaserRoutine);
    _disableLaserRoutine = StartRoutine(DisableLaser());
}

// The laser is fetched again after each wait, since it may be destroyed meanwhile. It goes dark
// 1.2 s after the shot.
Routine AIAimHitscanGun::DisableLaser() {
    co_await Seconds{kLaserShowSeconds};
    if (LaserBeamVisual* laser = _laser.get()) laser->DisablePrepare();
    ClearTargetStart();
    co_await Seconds{kLaserFadeSeconds};
    if (LaserBeamVisual* laser = _laser.get()) laser->gameObject().SetActive(false);
    _disableLaserRoutine = {};
}

void AIAimHitscanGun::ClearTargetStart() {
    _nextShotTime = Time::time() + _shotDelay;
    // The gun may be destroyed before the ramp ends; the Ref lets the callback notice.
    Ref<AIAimHitscanGun> self(this);
    MixWeight(_aimIK.get(), 0, kMixDuration, [self] {
        if (AIAimHitscanGun* gun = self.get()) gun->ClearTarget();
    });
}

void AIAimHitscanGun::ClearTarget() {
    _target = {};
    if (AimIK* solver = _aimIK.get()) solver->target = {};
}

// ---------------------------------------------------------------------------------
// Projectile

void AIAimProjectileGun::SetTarget(Transform* target, float mixDurarion) {
    if (_target || !target) return;
    _target = Ref<Transform>(target);
    if (AimIK* solver = _aimIK.get()) solver->target = _target;
    MixWeight(_aimIK.get(), 1, mixDurarion);
    // With a delay of 2, the first shot comes after 1 s and later ones 2 s apart.
    _nextShotTime = Time::time() + _shotDelay * 0.5f;
}

void AIAimProjectileGun::Update() {
    if (IsAutoFire) UpdateGun();
}

void AIAimProjectileGun::UpdateGun() {
    // Freezing leaves _nextShotTime alone, so a shot that fell due meanwhile is fired on the first
    // update after the thaw.
    if (!_target || GlobalFreezer::IsFreezed()) return;
    if (!(Time::time() > _nextShotTime)) return;
    _nextShotTime = Time::time() + _shotDelay;
    Shoot(_target->position());
}

void AIAimProjectileGun::Shoot() {
    Shoot(_projectile);
}

// Fires at once, without the timer or freeze checks of UpdateGun, then restarts the delay so an
// automatic shot doesn't follow straight on.
void AIAimProjectileGun::Shoot(const Template* projectile) {
    Transform* target = _target.get();
    if (!target) return;
    Shoot(target->position(), projectile);
    _nextShotTime = Time::time() + _shotDelay;
}

void AIAimProjectileGun::ClearTargetStart() {
    // A full delay of 2 s outlasts the 0.4 s ramp, so the timer doesn't fire while the aim is
    // being lowered.
    _nextShotTime = Time::time() + _shotDelay;
    Ref<AIAimProjectileGun> self(this);
    MixWeight(_aimIK.get(), 0, kMixDuration, [self] {
        if (AIAimProjectileGun* gun = self.get()) gun->ClearTarget();
    });
}

void AIAimProjectileGun::ClearTarget() {
    _target = {};
    if (AimIK* solver = _aimIK.get()) solver->target = {};
}

} // namespace Korvane
