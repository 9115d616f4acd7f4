#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

namespace engine {
class NavAgent;
class Rigidbody;
} // namespace engine

namespace Korvane::Bots {

// The bot's navigation: a path-finding agent walks the body between attention points;
// while the bot falls the body is steered by hand toward the agent's destination.
class BotMovement : public Behaviour {
public:
    Ref<NavAgent> _pathAgent;
    Ref<Rigidbody> _mainBody;
    Vector3 MoveDirection = Vector3::forward;
    bool _isJumped = false;
    float _rotationSpeed = 5;
    float _manualMoveSpeedMultiplier = 0.01f;
    Event<> OnJump;

    static constexpr float kReachedRange = 0.4f;

    void Awake() override;
    void Start() override;

    // Only while navigation is on; with no attention point the bot stands where it is.
    void MoveToRandomPoint();
    void MoveTo(const Transform& target);
    // Stands: the destination becomes the bot's own position.
    void StandStill();
    bool IsDestinationReached() const;
    void ActivateNavigation();
    void DeactivateNavigation();
    bool IsNavigationActive() const;
    void SetSpeed(float speed);
    void MoveBodyManually(float speed);
    void Warp(const Vector3& position);
    void Jump();
    void ReverseDirection();
    Vector3 Destination() const;
};

} // namespace Korvane::Bots
