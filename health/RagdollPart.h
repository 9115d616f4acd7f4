#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/tween/Tween.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class Collider;
class FeedbackPlayer;
class Renderer;
class Rigidbody;
} // namespace engine

namespace Korvane {

class RagdollController;

// One bone of a ragdoll: its own small health, damage from hard impacts, the knock-down
// of a body that strikes it, the weapon-hit entry and a tint that shows how hurt it is.
class RagdollPart : public Behaviour {
public:
    static constexpr float _minDetectedImpact = 15;
    // Relative speed below which an impact hurts nothing.
    static constexpr float _minDamageVelocity = 6;
    // Relative speed of a striker that knocks the body over.
    static constexpr float _minRagdollVelocity = 4;
    // A striker heavier than this knocks the body over when its contact point moves fast enough.
    static constexpr float _heavyStrikerMass = 50;
    static constexpr float _specificFeedbackDeadzone = 2;
    static constexpr float _showDelay = 3;
    static inline const Color _defaultColor{0, 0, 0, 0};
    // The layer that collides with nothing that matters while a bone is out of play.
    static constexpr int kIgnoreLayer = 2;

    int _health = 0;
    int _maxHealth = 100;
    float _damageMultiplier = 1;
    float _weaponDamageMultiplier = 1;
    Ref<Rigidbody> _rigidbody;
    Ref<Collider> _collider;
    // The bone's own impact feedback (may be empty).
    Ref<FeedbackPlayer> _damageFeedback;
    int _defaultLayer = 0;
    // Meshes tinted by damage (may be empty).
    std::vector<Ref<Renderer>> _renderers;

    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

    // Remembers the controller, brings the collider into play and fills the bone's health.
    virtual void Init(RagdollController& controller);
    // Dynamic with gravity.
    void Activate();
    // Kinematic without gravity.
    void Deactivate();
    // Out of play: the ignore layer, kinematic, no collider.
    void Kill();
    // Back into play: the bone's own layer and its collider.
    void Reinit();
    void ResetHealth() { _health = _maxHealth; }
    void Grab(bool flag);
    // A weapon hit: the whole scaled damage reaches the body, whatever the bone has left.
    void ApplyDamage(int damage, GameObject* source, const Vector3& sourcePosition);
    // Tints the renderers by the shared gradient at `ratio` (1 whole, 0 destroyed); the
    // tint fades out after a while.
    void ShowDamage(float ratio);

    Rigidbody* rigidbody() const { return _rigidbody.get(); }
    Collider* collider() const { return _collider.get(); }
    RagdollController* ragdollController() const { return _controller.get(); }

private:
    Ref<RagdollController> _controller;
    std::vector<Tween> _tints;
};

} // namespace Korvane
