/*
 * Keeps a body's settings and, while it is in a scene, passes changes on to the scene and to its
 * Bullet body. Settings are stored first and the scene told afterwards, so they also hold while
 * the body is in no scene. Motion is read from Bullet for simulated bodies, and from the stored
 * fields or the transform otherwise. Calls that change motion put the body on the scene's touched
 * list, which the next step prepares. Calls that depend on mass or shape flush the scene first, so
 * that waiting colliders and rebuilds are in place.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// One NaN or infinite component is enough to fail; callers then return before it can reach Bullet.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

Rigidbody::Rigidbody() {
    _watch.body = this;
}

// Only lists the body: SyncBody later compares change versions and moves the Bullet body if the
// transform really differs from what it last saw.
void Rigidbody::Watch::OnTransformChanged() {
    if (body->_scene) body->_scene->TouchBody(*body);
}

void Rigidbody::OnDestroyCalled() {
    if (_scene) _scene->ComponentDoomed(*this);
}

Rigidbody::~Rigidbody() {
    if (_scene) _scene->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    gameObject().world().System<PhysicsWorld>().scene().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_scene) _scene->RemoveBody(*this);
}

void Rigidbody::OnTransformParentChanged() {
    if (_scene) _scene->BodyParentChanged(*this);
}

// NaN and infinity become 1, and anything under 1e-7 is raised to it, so -5 gives 1e-7. Bullet
// takes a mass of zero to mean a static body.
void Rigidbody::SetMass(float mass) {
    _mass = std::isfinite(mass) ? std::max(mass, 1e-7f) : 1.0f;
    if (_scene) _scene->BodyMassChanged(*this);
}

// With 0 as the first argument, std::max turns NaN into 0 as well as negatives.
void Rigidbody::SetDrag(float drag) {
    _drag = std::max(0.0f, drag);
    if (_scene) _scene->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(0.0f, drag);
    if (_scene) _scene->BodySettingsChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    if (_useGravity == value) return;
    _useGravity = value;
    if (_scene) _scene->BodySettingsChanged(*this);
}

void Rigidbody::SetKinematic(bool value) {
    if (_isKinematic == value) return;
    // Read before the flag changes: once kinematic, velocity() and angularVelocity() answer from
    // these fields, which until now held only the values last set.
    if (_scene && value) {
        _velocity = FromBt(_rb->getLinearVelocity());
        _angularVelocity = FromBt(_rb->getAngularVelocity());
    }
    _isKinematic = value;
    if (_scene) _scene->BodyKinematicChanged(*this);
}

void Rigidbody::SetInterpolation(bool value) {
    if (_interpolate == value) return;
    _interpolate = value;
    if (!_scene) return;
    _scene->BodyInterpolationChanged(*this);
    // Both ends of the blend start at the present pose, so Interpolate holds the body there until
    // a step gives it two poses to blend, instead of sweeping it in from an old one.
    btTransform pose = _scene->BodyPose(*this);
    _prevPosition = _currPosition = FromBt(pose.getOrigin());
    _prevRotation = _currRotation = FromBt(pose.getRotation());
}

Vector3 Rigidbody::velocity() const {
    if (_scene && !_isKinematic) return FromBt(_rb->getLinearVelocity());
    return _velocity;
}

// A kinematic body only stores the value. Setting zero does not wake a sleeping body.
void Rigidbody::SetVelocity(const Vector3& velocity) {
    if (!Finite(velocity)) return;
    _velocity = velocity;
    if (_scene && !_isKinematic) {
        _rb->setLinearVelocity(ToBt(velocity));
        if (velocity.SqrMagnitude() > 0.0f) _rb->activate(true);
        _scene->TouchBody(*this);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (_scene && !_isKinematic) return FromBt(_rb->getAngularVelocity());
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (!Finite(velocity)) return;
    _angularVelocity = velocity;
    if (_scene && !_isKinematic) {
        _rb->setAngularVelocity(ToBt(velocity));
        if (velocity.SqrMagnitude() > 0.0f) _rb->activate(true);
        _scene->TouchBody(*this);
    }
}

// The scene need not be told: it reads this limit afresh in each step, in ClampAngularVelocities
// and CapJointedSpin.
void Rigidbody::SetMaxAngularVelocity(float value) {
    _maxAngularVelocity = std::max(0.0f, value);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints & RigidbodyConstraints::FreezeAll;
    if (_scene) _scene->BodySettingsChanged(*this);
}

void Rigidbody::SetFreezeRotation(bool value) {
    SetConstraints(value ? (_constraints | RigidbodyConstraints::FreezeRotation)
                         : (_constraints & ~RigidbodyConstraints::FreezeRotation));
}

Vector3 Rigidbody::centerOfMass() const {
    if (_scene) {
        _scene->Flush();
        return _massPosition;
    }
    return _customCenterOfMass ? _centerOfMass : Vector3::zero;
}

void Rigidbody::SetCenterOfMass(const Vector3& localPosition) {
    _customCenterOfMass = true;
    _centerOfMass = localPosition;
    if (_scene) _scene->BodyMassChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
    _customCenterOfMass = false;
    if (_scene) _scene->BodyMassChanged(*this);
}

// Bullet's transform sits at the centre of mass, not at the object's origin (SyncBody multiplies
// the pose by massFrame), so its origin is the answer.
Vector3 Rigidbody::worldCenterOfMass() const {
    if (_scene) {
        _scene->Flush();
        return FromBt(_rb->getWorldTransform().getOrigin());
    }
    return transform().position() + transform().rotation() * centerOfMass();
}

Vector3 Rigidbody::inertiaTensor() const {
    if (_scene) _scene->Flush();
    return _inertia;
}

// Goes back from the centre of mass to the object's origin: with no rotation, a mass centre at
// height 3 and a mass frame 1 above the origin give height 2.
Vector3 Rigidbody::position() const {
    // The origin of BodyPose without the rest of the product.
    if (_scene) return FromBt(_rb->getWorldTransform() * _object->massFrameInv.getOrigin());
    return transform().position();
}

void Rigidbody::SetPosition(const Vector3& position) {
    if (!Finite(position)) return;
    if (!_scene) {
        transform().SetPosition(position);
        return;
    }
    // Waiting rebuilds can change the mass frame, so they run before the pose is read and the body
    // placed.
    _scene->Flush();
    _scene->TeleportBody(*this, position, rotation());
}

Quaternion Rigidbody::rotation() const {
    if (_scene) return FromBt(_scene->BodyPose(*this).getRotation()).Normalized();
    return transform().rotation();
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    if (!_scene) {
        transform().SetRotation(rotation);
        return;
    }
    _scene->Flush();
    _scene->TeleportBody(*this, position(), rotation.Normalized());
}

// Only notes the target; a later call before the step replaces it. PrepareBody then places the
// body: a kinematic one keeps its old interpolation pose, from which its velocity is worked out,
// while a dynamic one is teleported and woken. If only one of position and rotation was asked for,
// the other comes from the current pose.
void Rigidbody::MovePosition(const Vector3& position) {
    if (!_scene || !Finite(position)) return;
    _hasMovePosition = true;
    _movePosition = position;
    _scene->TouchBody(*this);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!_scene) return;
    _hasMoveRotation = true;
    _moveRotation = rotation.Normalized();
    _scene->TouchBody(*this);
}

bool Rigidbody::IsSleeping() const {
    return _scene && !_isKinematic && _rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (_scene && !_isKinematic) {
        _rb->activate(true);
        _scene->TouchBody(*this);
    }
}

void Rigidbody::Sleep() {
    if (!_scene || _isKinematic) return;
    // Falling asleep does not clear velocities in Bullet, so they are zeroed here, or velocity()
    // would go on reporting them.
    _rb->setLinearVelocity(btVector3(0, 0, 0));
    _rb->setAngularVelocity(btVector3(0, 0, 0));
    _scene->TouchBody(*this);
    _rb->setActivationState(ISLAND_SLEEPING);
}

// Bullet divides forces and impulses by the mass, so the modes meant to ignore mass multiply by it
// first: with mass 4, a VelocityChange of 2 becomes an impulse of 8 and adds 2 to the velocity.
// Impulses act at once, forces over the next step. A zero force returns early and leaves a
// sleeping body asleep.
void Rigidbody::ApplyForce(const Vector3& force, ForceMode mode) {
    if (!_scene || _isKinematic || !Finite(force) || force.SqrMagnitude() == 0.0f) return;
    _scene->Flush();
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        _rb->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        _rb->applyCentralForce(f * _mass);
        break;
    case ForceMode::Impulse:
        _rb->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        _rb->applyCentralImpulse(f * _mass);
        break;
    }
    _rb->activate(true);
    _scene->TouchBody(*this);
}

void Rigidbody::ApplyForceAt(const Vector3& force, const Vector3& point, ForceMode mode) {
    if (!_scene || _isKinematic || !Finite(force) || !Finite(point) || force.SqrMagnitude() == 0.0f) return;
    _scene->Flush();
    btVector3 f = ToBt(force);
    // Bullet wants the lever arm from the centre of mass, in world axes; measured from the
    // object's origin, the spin would be wrong.
    btVector3 rel = ToBt(point) - _rb->getWorldTransform().getOrigin();
    switch (mode) {
    case ForceMode::Force:
        _rb->applyForce(f, rel);
        break;
    case ForceMode::Acceleration:
        _rb->applyForce(f * _mass, rel);
        break;
    case ForceMode::Impulse:
        _rb->applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        _rb->applyImpulse(f * _mass, rel);
        break;
    }
    _rb->activate(true);
    _scene->TouchBody(*this);
}

void Rigidbody::ApplyTorque(const Vector3& torque, ForceMode mode) {
    if (!_scene || _isKinematic || !Finite(torque) || torque.SqrMagnitude() == 0.0f) return;
    _scene->Flush();
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        _rb->applyTorque(t);
        break;
    case ForceMode::Acceleration: {
        // The inertia is a diagonal along the body's own axes. The product turns the torque into
        // those axes, scales it and turns it back, which cancels Bullet's inverse inertia: with
        // inertia 2 on every axis, 3 is applied as 6 and gives an angular acceleration of 3.
        const btMatrix3x3& r = _rb->getWorldTransform().getBasis();
        btMatrix3x3 inertia(_inertia.x, 0, 0, 0, _inertia.y, 0, 0, 0, _inertia.z);
        _rb->applyTorque(r * inertia * r.transpose() * t);
        break;
    }
    case ForceMode::Impulse:
        _rb->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        // Setting the velocity directly skips the angular factor that Bullet applies to torques,
        // so it is multiplied in here; an axis with factor 0 gets no spin.
        _rb->setAngularVelocity(_rb->getAngularVelocity() + t * _rb->getAngularFactor());
        break;
    }
    _rb->activate(true);
    _scene->TouchBody(*this);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    ApplyForce(force, mode);
}

void Rigidbody::AddForceToEach(std::span<Rigidbody* const> bodies, const Vector3& force, ForceMode mode) {
    // Each Bullet body lies in an allocation of its own: ask for the velocities of all of
    // them before the first is written, instead of waiting on each in turn.
    for (Rigidbody* body : bodies) {
        if (!IsAlive(body) || !body->_scene) continue;
        // The getter returns a reference, so this takes an address without reading the velocity.
        // The second hint reaches 64 bytes further, for data beyond the first cache line.
        const auto* velocity = reinterpret_cast<const char*>(&body->_rb->getLinearVelocity());
        __builtin_prefetch(velocity);
        __builtin_prefetch(velocity + 64);
    }
    for (Rigidbody* body : bodies)
        if (IsAlive(body)) body->ApplyForce(force, mode);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    ApplyForce(rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    ApplyForceAt(force, position, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    ApplyTorque(torque, mode);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    ApplyTorque(rotation() * torque, mode);
}

// Strength falls off linearly with the distance to the nearest collider point: force 100, radius
// 10 and distance 4 give 100 * (1 - 0.4) = 60. At the radius or beyond nothing happens; a radius
// of zero or less means full force at any distance.
void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!_scene || _isKinematic || !std::isfinite(force) || !Finite(position)) return;
    _scene->Flush();
    Vector3 center = worldCenterOfMass();
    Vector3 nearest = ClosestPointOnColliders(position);
    float distance = Vector3::Distance(nearest, position);
    float falloff = 1.0f;
    if (radius > 0.0f) {
        if (distance >= radius) return;
        falloff = 1.0f - distance / radius;
    }
    // Lowers the blast point for the direction only, so the push tilts upwards while the falloff
    // keeps the real distance: a blast 3 to the side at the centre's height, with modifier 2,
    // pushes along (3, 2, 0).
    Vector3 lowered = position - Vector3::up * upwardsModifier;
    Vector3 direction = (center - lowered).Normalized();
    // A body centred on the lowered point has no direction to be pushed in, so it goes straight
    // up.
    if (direction.SqrMagnitude() == 0.0f) direction = Vector3::up;
    ApplyForceAt(direction * (force * falloff), nearest, mode);
}

// Adds the spin's share, angular velocity cross offset from the centre of mass: a spin of (0, 0,
// 2) at offset (3, 0, 0) adds (0, 6, 0). Outside a scene the spin is left out.
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!_scene) return _velocity;
    Vector3 rel = worldPoint - FromBt(_rb->getWorldTransform().getOrigin());
    return velocity() + Vector3::Cross(angularVelocity(), rel);
}

Vector3 Rigidbody::ClosestPointOnColliders(const Vector3& position) const {
    if (!_scene) return position;
    _scene->Flush();
    btVector3 p = ToBt(position);
    // The centre of mass is the answer for a body without colliders.
    btVector3 best = _rb->getWorldTransform().getOrigin();
    float bestDistance = -1.0f;
    for (const Collider* collider : _object->colliders) {
        if (!collider) continue;
        btVector3 q = ClosestPointShape(_scene->PhysicsGeom(*collider), p);
        float d = (q - p).length2();
        // A negative best distance means no collider has been measured yet. Distances stay
        // squared, as they are only compared, and on a tie the earlier collider wins.
        if (bestDistance < 0.0f || d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return FromBt(best);
}

} // namespace engine
