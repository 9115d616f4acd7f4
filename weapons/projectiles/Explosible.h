#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/physics/LayerMask.h"
#include "engine/pool/IPoolable.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

namespace engine {
class FeedbackPlayer;
class Renderer;
class Template;
} // namespace engine

namespace Korvane {

class Health;

// The one explosive of the game: grenades, rockets, missiles, mines, barrels and thrown
// charges all end here. It goes off once per life through the area damage, shows its
// effects, hides its mesh and goes back to the pool.
class Explosible : public Behaviour, public IActivatableWithAlt, public IPoolable {
public:
    // When set, its death lights the fuse.
    Ref<Health> _health;
    // Credited with the damage (a bot's grenades).
    Ref<GameObject> Owner;
    Ref<FeedbackPlayer> _explosionPlayer;
    Ref<FeedbackPlayer> _preExplosionPlayer;
    float _radius = 0;
    int _damage = 0;
    float _impulse = 0;
    // Fuse in seconds; 0 or less explodes at once.
    float _delay = 0;
    LayerMask _layerMask = LayerMask(-1);
    int _disableRenderersDelayMs = 100;
    int _despawnDelayMs = 700;
    Ref<Renderer> _meshRenderer;
    // Scorch mark spawned at the explosion (may be none).
    const Template* _decalTemplate = nullptr;

    // Lights the fuse.
    void Activate() override { ExplodeWithDelay(); }
    Event<>& OnActivate() override { return _onActivate; }
    // Explodes at once.
    virtual void AltActivate() { ExplodeNow(); }

    // Lights the fuse unless it already went off; every light runs its own fuse.
    void ExplodeWithDelay();
    // Goes off now, once per life, only while enabled.
    void ExplodeNow();
    void SetDelay(float delay) { _delay = delay; }
    // Resets and goes back to the pool (destroyed when the pool did not make it).
    void Despawn();

    bool isExploded() const { return _isExploded; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Sent back by whatever means: what one life set must not reach the next.
    void OnDespawn() override;

private:
    Routine Fuse();
    Routine HideMesh();
    Routine DespawnLater();
    void ResetLife();

    Event<> _onActivate;
    bool _isExploded = false;
    bool _woke = false;
    // The authored fuse, given back to every new life.
    float _authoredDelay = 0;
    Connection _death;
    Ref<Health> _subscribed;
};

} // namespace Korvane
