#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/nav/NavMesh.h"

#include <cstdint>
#include <vector>

namespace engine {

class Rigidbody;

// Walks its object along paths on the world's navigation mesh. On an object with a dynamic
// rigid body it steers the body's horizontal velocity in each physics step (gravity and the
// vertical speed stay the body's); otherwise it moves the transform each frame, kept on the
// mesh's surface. The agent accelerates toward `speed`, slows to stop at the end of its path
// (autoBraking), and sets reachedEnd once it is within stoppingDistance (at least 5 cm) of
// the end. A destination set while the agent is disabled is kept and walked to once it is
// enabled; a disabled agent does not move its object.
class NavAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f; // degrees per second, when updateRotation
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool updateRotation = true;
    // Height of the transform above the mesh surface (for agents moved by their transform).
    float baseOffset = 0.0f;
    // Seconds between new plans from where the agent is (a pushed body finds its way back).
    float repathInterval = 0.5f;

    // Plans a path from here; false when none was found (the destination is kept all the same).
    bool SetDestination(const Vector3& target);
    // The destination as it was set (not taken onto the mesh).
    const Vector3& destination() const { return _destination; }
    bool hasPath() const { return _path.status != NavPathStatus::Invalid; }
    NavPathStatus pathStatus() const { return _path.status; }
    const std::vector<Vector3>& corners() const { return _path.corners; }
    // Along the rest of the path; 0 without one.
    float remainingDistance() const;
    bool reachedEnd() const { return _reachedEnd; }
    // Raised once per path, when reachedEnd becomes true.
    Event<NavAgent&> onReachedEnd;

    bool isStopped() const { return _stopped; }
    void SetStopped(bool stopped) { _stopped = stopped; }
    // Drops the path; the agent stays where it is.
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` (or to `position` when no mesh is
    // near) and drops its path; false when no mesh point was near.
    bool Warp(const Vector3& position);
    // The horizontal velocity the agent is steering with.
    const Vector3& velocity() const { return _velocity; }
    bool isOnNavMesh() const;

    // A point reachable from `center`, about `radius` around it.
    static bool RandomReachablePoint(const Vector3& center, float radius, Vector3& point);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Rigidbody* DynamicBody() const;
    Vector3 Position() const;
    void Plan();
    void Step(float dt, Rigidbody* body);

    Vector3 _destination;
    bool _wantsPath = false;
    NavPath _path;
    size_t _next = 0; // the corner being walked to
    bool _reachedEnd = false;
    bool _stopped = false;
    Vector3 _velocity;
    float _sincePlan = 0;
    uint64_t _meshVersion = 0;
};

} // namespace engine
