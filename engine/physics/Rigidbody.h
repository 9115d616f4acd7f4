#pragma once

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <memory>
#include <span>

class btRigidBody;

namespace engine {

class PhysicsScene;
struct PhysicsObject;

// How AddForce and its relatives apply their vector.
enum class ForceMode {
    Force,          // N, spread over the next step, uses the mass
    Acceleration,   // m/s^2, spread over the next step, ignores the mass
    Impulse,        // N s, at once, uses the mass
    VelocityChange, // m/s, at once, ignores the mass
};

// Axes a body may not move or turn along (world axes); combine as bits.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// A simulated body. Its colliders are the colliders on its object and below it that have
// no nearer body of their own. A dynamic body moves by the simulation and writes its pose
// into its transform after each step; writing that transform from game code teleports
// it. A kinematic body follows its transform (or MovePosition) and pushes dynamic bodies
// without being pushed.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return _mass; }
    // Kilograms; values below 1e-7 become 1e-7.
    void SetMass(float mass);
    // Linear drag (1/s): each step the velocity loses drag * dt of itself.
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return _isKinematic; }
    // Becoming kinematic keeps the velocity readable (and resumes it when the body
    // becomes dynamic again).
    void SetKinematic(bool value);
    // Off by default. When on, the transform shows the pose blended between the last two
    // steps before each Update, so motion is smooth when frames and steps do not line up.
    bool interpolation() const { return _interpolate; }
    void SetInterpolation(bool value);

    // m/s. While kinematic: the last velocity (as it was when the body became kinematic,
    // or as set since).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // rad/s, world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    // rad/s; 7 by default.
    float maxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float value);

    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool freezeRotation() const { return HasFlag(_constraints, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool value);

    // Centre of mass relative to the body's transform (its position and rotation; scale
    // does not apply). Computed from the colliders' volumes unless set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& localPosition);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Principal moments of inertia (kg m^2).
    Vector3 inertiaTensor() const;

    // The simulated pose. Setting it teleports the body (and its transform) at once.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    // Moves the body to the pose in the next step: a kinematic body travels there (and
    // pushes what it meets), a dynamic one is put there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // Forces accumulate into the next step; impulses and velocity changes apply at once.
    // All of them do nothing on a kinematic or disabled body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // AddForce on each body of `bodies` that is not destroyed, in order: one push for many
    // bodies, such as a blast's for the parts of one target.
    static void AddForceToEach(std::span<Rigidbody* const> bodies, const Vector3& force,
                               ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`: direction from the position lowered by
    // upwardsModifier to the centre of mass; strength `force` falling linearly from the
    // position to 0 at `radius` (measured to the body's nearest collider point; radius 0
    // = no falloff); applied at that nearest point.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Velocity of the body at a world point (linear plus angular about the centre of mass).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    // The point of the body's colliders nearest to `position` (its centre of mass when it
    // has no collider).
    Vector3 ClosestPointOnColliders(const Vector3& position) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

protected:
    void OnDestroyCalled() override;

private:
    friend class PhysicsScene;
    friend class Joint;

    // Tells the physics scene when game code (or a parent) moves this body's transform.
    struct Watch final : TransformWatch {
        Rigidbody* body = nullptr;
        void OnTransformChanged() override;
    };

    void ApplyForce(const Vector3& force, ForceMode mode);
    void ApplyForceAt(const Vector3& force, const Vector3& point, ForceMode mode);
    void ApplyTorque(const Vector3& torque, ForceMode mode);

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 7.0f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _interpolate = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    Vector3 _velocity;
    Vector3 _angularVelocity;
    bool _customCenterOfMass = false;
    Vector3 _centerOfMass;

    // While registered with the physics scene.
    PhysicsScene* _scene = nullptr;
    std::unique_ptr<btRigidBody> _rb;
    std::unique_ptr<PhysicsObject> _object;
    // The simulated frame (centre of mass and principal axes) relative to the body's
    // transform pose.
    Vector3 _massPosition;
    Quaternion _massRotation;
    Vector3 _inertia{1.0f, 1.0f, 1.0f};
    uint32_t _massRevision = 0;
    uint32_t _seenVersion = 0;
    bool _hasMovePosition = false;
    bool _hasMoveRotation = false;
    Vector3 _movePosition;
    Quaternion _moveRotation;
    bool _writeBack = false;
    Vector3 _preStepVelocity;
    Vector3 _prevPosition, _currPosition;
    Quaternion _prevRotation, _currRotation;
    int _registryIndex = -1;
    int _depth = 0;
    Watch _watch;
    uint32_t _solvedStep = 0; // the step the solver last moved it in
    uint32_t _visitStamp = 0;
    bool _touched = false;
    bool _doomed = false;
    uint32_t _listenerCheck = 0; // the component version _listens was worked out for
    bool _listens = true;
};

} // namespace engine
