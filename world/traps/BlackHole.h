#pragma once

#include "engine/async/Behaviour.h"
#include "engine/pool/IPoolable.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

namespace engine {
class FeedbackPlayer;
} // namespace engine

namespace Korvane {

// A pooled device that pulls and hurts what is around it every physics step for its life
// time, then blasts once at a wider radius and goes back to the pool a second later.
class BlackHole : public Behaviour, public IPoolable {
public:
    static constexpr float kBlastRadiusFactor = 1.5f;
    static constexpr float kDespawnDelay = 1;

    Ref<Transform> _t;
    Ref<FeedbackPlayer> _mainPlayer;
    float _radius = 1;
    int _layerMask = ~0;
    // Negative: towards the centre.
    float _impulse = 0;
    float _explosionImpulse = 0;
    int _damage = 0;
    int _explosionDamage = 0;
    float _lifeTimeMax = 3;
    float _lifeTime = 0;
    bool _isDeathPlaying = false;

    void Awake() override;
    void OnSpawn() override;
    void FixedUpdate() override;
};

// A one-shot blast without falloff of the push, fired from scene or animation events.
class AOENoFallOff : public Behaviour, public IPoolable, public IActivatable {
public:
    float _radius = 1;
    int _layerMask = ~0;
    float _impulse = 0;
    int _damage = 0;
    bool _despawnAfterActivate = false;

    void ExplodeNow();
    void Despawn();

    // Declared for the signal wiring; a signal sets the blast off like the event does.
    void Activate() override { ExplodeNow(); }
    Event<>& OnActivate() override { return _onActivate; }

private:
    Event<> _onActivate;
};

} // namespace Korvane
