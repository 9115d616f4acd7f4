#include "weapons/projectiles/Explosible.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/pool/Pool.h"
#include "engine/render/Renderer.h"
#include "foundation/time/GlobalFreezer.h"
#include "health/ExplosionService.h"
#include "health/Health.h"

namespace Korvane {

void Explosible::Awake() {
    _authoredDelay = _delay;
    _woke = true;
    if (Health* health = _health.get()) {
        _subscribed = _health;
        _death = health->OnDeath.Add(this, [this] { ExplodeWithDelay(); });
    }
}

void Explosible::OnDestroy() {
    if (Health* health = _subscribed.get()) health->OnDeath.Remove(_death);
}

void Explosible::OnEnable() {
    if (FeedbackPlayer* player = _explosionPlayer.get()) player->Stop();
    _isExploded = false;
}

void Explosible::ExplodeWithDelay() {
    if (_isExploded) return;
    // An inactive explosive has no fuse to burn (and a disabled one never goes off).
    if (!gameObject().activeInHierarchy()) return;
    StartRoutine(Fuse());
}

Routine Explosible::Fuse() {
    if (FeedbackPlayer* player = _preExplosionPlayer.get()) player->Play();
    float remaining = _delay;
    while (remaining > 0) {
        co_await NextFrame{};
        // The fuse stands still while the world is frozen.
        if (!GlobalFreezer::IsFreezed()) remaining -= Time::deltaTime();
    }
    ExplodeNow();
    co_await Seconds(2);
}

void Explosible::ExplodeNow() {
    if (!isActiveAndEnabled() || _isExploded) return;
    _isExploded = true;
    const Vector3 position = transform().position();
    // Held across the call: the blast may destroy whatever it reaches, this object included.
    Ref<Explosible> self(this);
    if (GameObject* owner = Owner.get()) {
        ExplosionService::ExplodeInPostitonWithOwner(position, _radius, _layerMask.value, _impulse, _damage,
                                                     owner);
    } else {
        ExplosionService::ExplodeInPostiton(position, _radius, _layerMask.value, _impulse, _damage);
    }
    if (!self) return;
    if (FeedbackPlayer* player = _explosionPlayer.get()) player->Play(position);
    if (_decalTemplate) Pool::Spawn(*_decalTemplate, position, Quaternion::identity);
    if (!gameObject().activeInHierarchy()) return;
    StartRoutine(HideMesh());
    StartRoutine(DespawnLater());
}

Routine Explosible::HideMesh() {
    co_await Seconds(_disableRenderersDelayMs / 1000.0);
    if (Renderer* mesh = _meshRenderer.get()) mesh->SetEnabled(false);
}

Routine Explosible::DespawnLater() {
    // Counted from the explosion, not from the hidden mesh.
    co_await Seconds(_despawnDelayMs / 1000.0);
    Despawn();
}

void Explosible::ResetLife() {
    if (FeedbackPlayer* player = _explosionPlayer.get()) {
        player->Stop();
        player->Reset();
    }
    if (FeedbackPlayer* player = _preExplosionPlayer.get()) player->Stop();
    _isExploded = false;
    if (Renderer* mesh = _meshRenderer.get()) mesh->SetEnabled(true);
    StopAllRoutines();
    // Whoever threw it last and a fuse shortened for one throw belong to that life only.
    Owner = Ref<GameObject>();
    if (_woke) _delay = _authoredDelay;
}

void Explosible::Despawn() {
    ResetLife();
    Pool::Despawn(gameObject());
}

void Explosible::OnDespawn() {
    ResetLife();
}

} // namespace Korvane
