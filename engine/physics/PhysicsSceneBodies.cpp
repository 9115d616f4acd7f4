/*
 * Keeps one Bullet rigid body in step with each registered Rigidbody, from registration through
 * settings, mass and teleports to removal. AddBody starts with an empty compound and marks the
 * body dirty; RebuildBody then fills in shapes, centre of mass and inertia from the colliders that
 * have joined. Bullet simulates the mass frame, not the component's own pose, so massFrame and
 * massFrameInv convert between the two when poses are read or written. Colliders that change owner
 * go through the shared _pending queue, and _dirtyBodies lists the bodies waiting for a rebuild.
 */
#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace {

// Bullet's damping keeps (1 - d)^dt of the velocity per step; drag here removes drag * dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = 1.0f - drag * dt;
    if (keep <= 0.0f) return 1.0f;
    // Solves (1 - d)^dt = keep for d. With drag 1 and a 0.02 s step, keep is 0.98 and d is 1 -
    // 0.98^50, about 0.64, so a step leaves 98% of the velocity.
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// ---------------------------------------------------------------------------------
// Bodies

void PhysicsScene::AddBody(Rigidbody& body) {
    if (body._scene) return;
    body._scene = this;
    auto object = std::make_unique<PhysicsObject>();
    object->kind = PhysicsObject::Kind::Body;
    object->body = &body;
    object->compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(body._mass, nullptr, object->compound.get(),
                                                  btVector3(1, 1, 1) * body._mass);
    body._rb = std::make_unique<btRigidBody>(info);
    body._rb->setUserPointer(object.get());
    object->object = body._rb.get();
    body._object = std::move(object);
    body._massPosition = Vector3::zero;
    body._massRotation = Quaternion::identity;

    Transform& t = body.transform();
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    btTransform pose = ToBt(position, rotation);
    body._rb->setWorldTransform(pose);
    body._rb->setInterpolationWorldTransform(pose);
    body._prevPosition = body._currPosition = position;
    body._prevRotation = body._currRotation = rotation;
    body._seenVersion = t.changeVersion();
    body._hasMovePosition = body._hasMoveRotation = false;

    ApplyBodySettings(body);
    ApplyMassProps(body);
    if (!body._isKinematic) {
        body._rb->setLinearVelocity(ToBt(body._velocity));
        body._rb->setAngularVelocity(ToBt(body._angularVelocity));
    }
    _dynamics->addRigidBody(body._rb.get());
    body._rb->forceActivationState(body._isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    UpdateFilterBits(*body._object);

    body._registryIndex = static_cast<int>(_bodies.size());
    _bodies.push_back(&body);
    if (body._interpolate) _interpolated.push_back(&body);
    if (body._isKinematic) _kinematic.push_back(&body);
    _depthDirty = true;
    MarkBodyDirty(body);
    t.AddWatch(body._watch);
    TouchBody(body);

    // Colliders below that belonged to a body further up (or were static) move here.
    std::vector<Collider*> below;
    body.GetComponentsInChildren<Collider>(below, false);
    for (Collider* collider : below) {
        if (collider->_scene != this || collider->_pending) continue;
        if (collider->_host && collider->_host->body == &body) continue;
        if (FindBody(*collider) != &body) continue;
        Detach(*collider);
        collider->_pending = true;
        _pending.push_back(collider);
    }
}

void PhysicsScene::RemoveBody(Rigidbody& body) {
    if (body._scene != this) return;
    btRigidBody* rb = body._rb.get();
    if (!body._isKinematic) {
        body._velocity = FromBt(rb->getLinearVelocity());
        body._angularVelocity = FromBt(rb->getAngularVelocity());
    }
    DetachJointsOf(body);
    PhysicsObject& object = *body._object;
    for (Collider* collider : object.colliders) {
        if (!collider) continue;
        collider->_host = nullptr;
        // The compound still points at these shapes, so they are parked in retired and die with
        // the PhysicsObject, after the rigid body has left the world. Without a _btShape, the
        // collider gets a new one from EnsureShape at its next host.
        if (collider->_btShape) object.retired.push_back(std::move(collider->_btShape));
        if (collider->_scene == this && !collider->_pending) {
            collider->_pending = true;
            _pending.push_back(collider);
        }
    }
    object.colliders.clear();
    // Walks a copy, because DestroySingle erases each follower from the list being read.
    for (Collider* follower : std::vector<Collider*>(object.followers)) {
        DestroySingle(*follower);
        if (follower->_scene == this && !follower->_pending) {
            follower->_pending = true;
            _pending.push_back(follower);
        }
    }
    // Must come before removeRigidBody: WakeAround needs the broadphase handle, and without it
    // bodies resting on this one would stay asleep with nothing under them.
    WakeAround(*rb);
    _dynamics->removeRigidBody(rb);
    std::erase(_dirtyBodies, &body);
    if (object.mixed) --_mixedCount;
    ForgetBody(body);
    if (Transform* watched = body._watch.watched()) watched->RemoveWatch(body._watch);
    RemoveFromRegistry(_bodies, body);
    _depthDirty = true;
    body._rb.reset();
    body._object.reset();
    body._scene = nullptr;
}

void PhysicsScene::MarkBodyDirty(Rigidbody& body) {
    if (!body._object->dirty) {
        body._object->dirty = true;
    }
    // Searching the list keeps each body in it once, even when it is marked several times before a
    // rebuild.
    if (std::find(_dirtyBodies.begin(), _dirtyBodies.end(), &body) == _dirtyBodies.end())
        _dirtyBodies.push_back(&body);
}

void PhysicsScene::ApplyBodySettings(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    // The conversion is tied to _dampingStep, so these values hold only for that step length and
    // must be set again when it changes.
    rb->setDamping(DampingFor(body._drag, _dampingStep), DampingFor(body._angularDrag, _dampingStep));
    auto frozen = [&](RigidbodyConstraints flag) { return HasFlag(body._constraints, flag) ? 0.0f : 1.0f; };
    // Bullet scales forces and impulses by these factors: 0 locks a world axis, 1 leaves it free.
    rb->setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX),
                                  frozen(RigidbodyConstraints::FreezePositionY),
                                  frozen(RigidbodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(frozen(RigidbodyConstraints::FreezeRotationX),
                                   frozen(RigidbodyConstraints::FreezeRotationY),
                                   frozen(RigidbodyConstraints::FreezeRotationZ)));
    // Gravity is set per body so that sleeping bodies and toggles keep it right.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(body._useGravity ? ToBt(GetPhysicsSettings().gravity) : btVector3(0, 0, 0));
    ApplyRestSettings(body);
    int flags = rb->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body._isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
}

void PhysicsScene::ApplyRestSettings(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    // A body sleeps once its kinetic energy stays below 0.005 J per kg: 0.1 m/s, and the
    // spin at which its rotational energy reaches that.
    float inertia =
        std::max({body._inertia.x, body._inertia.y, body._inertia.z}) / std::max(body._mass, 1e-6f);
    // From 0.5 * inertia * spin^2 = 0.005 per kg. A solid 1 m cube has 1/6 per kg, which gives
    // sqrt(0.06), about 0.24 rad/s; a ball of 5 cm radius has 0.001 and gives 3.2, which the clamp
    // below cuts to 2.
    float spin = inertia > 0.0f ? std::sqrt(0.01f / inertia) : 1.0f;
    // A body on joints (a ragdoll bone) is one link of a chain that keeps trading small
    // motions with its neighbours: it settles at twice the speed, and its round bones stop
    // rolling on the ground instead of rocking between their twist limits for seconds.
    const bool jointed = rb->getNumConstraintRefs() > 0;
    rb->setSleepingThresholds(jointed ? 0.2f : 0.1f, std::clamp(spin, 0.1f, 2.0f));
    rb->setRollingFriction(jointed ? kJointedRollingFriction : 0.0f);
    rb->setSpinningFriction(jointed ? kJointedRollingFriction : 0.0f);
}

void PhysicsScene::ApplyMassProps(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    if (body._isKinematic) {
        // Zero mass means infinite mass to Bullet, so contacts and joints cannot push a kinematic
        // body.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        rb->setMassProps(body._mass, ToBt(body._inertia));
    }
    // setMassProps marks a massless body static; kinematic bodies must stay kinematic.
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    // A body as hard to turn about every axis (a cube, a ball) feels no gyroscopic torque:
    // the solver's implicit step for it would find none, at a cost in every step.
    const btVector3 inertia = ToBt(body._inertia);
    const float most = inertia[inertia.maxAxis()], least = inertia[inertia.minAxis()];
    const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    // The test is relative: moments (1, 1, 1) clear the flag, while (2, 2, 1) differ by 1, far
    // more than 2e-5, and set it.
    rb->setFlags(most - least <= 1e-5f * most ? rb->getFlags() & ~gyroscopic : rb->getFlags() | gyroscopic);
    rb->updateInertiaTensor();
}

void PhysicsScene::BodySettingsChanged(Rigidbody& body) {
    ApplyBodySettings(body);
    // Bullet does not integrate a sleeping body, so new gravity or a freed axis would go unnoticed
    // until something else woke it.
    if (!body._isKinematic) body._rb->activate(true);
}

void PhysicsScene::BodyMassChanged(Rigidbody& body) {
    MarkBodyDirty(body);
}

void PhysicsScene::BodyParentChanged(Rigidbody&) {
    _depthDirty = true;
}

void PhysicsScene::BodyKinematicChanged(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    // Bullet chooses the collision filter group when a body is added, static for kinematic bodies
    // and default for dynamic ones, so the body has to leave the world and enter again.
    // _isKinematic already holds the new state here.
    _dynamics->removeRigidBody(rb);
    ApplyBodySettings(body);
    ApplyMassProps(body);
    if (body._isKinematic) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
    } else {
        rb->setLinearVelocity(ToBt(body._velocity));
        rb->setAngularVelocity(ToBt(body._angularVelocity));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        // Restarts interpolation at the simulated pose; old samples would make the body appear to
        // slide in from where it was before.
        Vector3 position = FromBt(BodyPose(body).getOrigin());
        Quaternion rotation = FromBt(BodyPose(body).getRotation());
        body._prevPosition = body._currPosition = position;
        body._prevRotation = body._currRotation = rotation;
    }
    _dynamics->addRigidBody(rb);
    rb->forceActivationState(body._isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb->setDeactivationTime(0);
    WakeAround(*rb);
    std::erase(_kinematic, &body);
    if (body._isKinematic) _kinematic.push_back(&body);
    TouchBody(body);
}

void PhysicsScene::TeleportBody(Rigidbody& body, const Vector3& position, const Quaternion& rotation) {
    // Bullet wants the pose of the mass frame. With the centre of mass at (0, 1, 0), an unrotated
    // teleport to (5, 0, 0) puts the rigid body at (5, 1, 0).
    btTransform world = ToBt(position, rotation) * body._object->massFrame;
    body._rb->setWorldTransform(world);
    body._rb->setInterpolationWorldTransform(world);
    if (!body._isKinematic) body._rb->activate(true);
    // Equal samples stop interpolation from sweeping across the jump, and a target left by an
    // earlier move request is dropped so it cannot pull the body back.
    body._prevPosition = body._currPosition = position;
    body._prevRotation = body._currRotation = rotation;
    body._hasMovePosition = body._hasMoveRotation = false;
    PlaceFollowers(body);
    body.transform().SetPositionAndRotation(position, rotation);
    // Runs after the transform is written, so that the scene's own write is not later taken for a
    // move made from outside.
    RecordVersions(body);
    // The kinematic bodies under it (a skin's animated bones under the player's capsule) were
    // carried along by their transforms: read as their own motion at the next step, they
    // would cross the whole jump within it, at hundreds of m/s, and strike whatever lies where
    // they land at that speed. They arrive with the body instead.
    if (body.transform().childCount() == 0) return;
    std::vector<Rigidbody*> riders;
    body.gameObject().GetComponentsInChildren(riders);
    for (Rigidbody* rider : riders) {
        if (rider == &body || rider->_scene != this || !rider->_isKinematic) continue;
        const Transform& t = rider->transform();
        btTransform world = ToBt(t.position(), t.rotation()) * rider->_object->massFrame;
        rider->_rb->setWorldTransform(world);
        rider->_rb->setInterpolationWorldTransform(world);
        _dynamics->updateSingleAabb(rider->_rb.get());
        PlaceFollowers(*rider);
    }
}

void PhysicsScene::GravityChanged() {
    _dynamics->setGravity(ToBt(GetPhysicsSettings().gravity));
    for (Rigidbody* body : _bodies) {
        ApplyBodySettings(*body);
        if (!body->_isKinematic && body->_useGravity) body->_rb->activate(true);
    }
}

void PhysicsScene::RecordVersions(Rigidbody& body) {
    body._seenVersion = body.transform().changeVersion();
    // Slots are null between Detach and the next rebuild; followers have no empty slots, since
    // DestroySingle erases them.
    for (Collider* collider : body._object->colliders) {
        if (collider) collider->_seenVersion = collider->transform().changeVersion();
    }
    for (Collider* collider : body._object->followers)
        collider->_seenVersion = collider->transform().changeVersion();
}

void PhysicsScene::EnsureDepthOrder() {
    if (!_depthDirty) return;
    _depthDirty = false;
    for (Rigidbody* body : _bodies) {
        int depth = 0;
        for (const Transform* node = body->transform().parent(); node; node = node->parent())
            ++depth;
        body->_depth = depth;
    }
    // Ancestors have smaller depths, so they come before their descendants, and the stable sort
    // keeps the order of _bodies among equals. A body two levels below the root has depth 2 even
    // if the node between carries no body.
    _depthOrder = _bodies;
    std::stable_sort(_depthOrder.begin(), _depthOrder.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
}

// Mass, centre of mass and principal axes from the solid colliders' volumes.
void PhysicsScene::ComputeMassProperties(Rigidbody& body, PhysicsObject& object) {
    // One collider's share: its pose in the body's frame, its volume as a weight, and its inertia
    // per kg about its own origin.
    struct Part {
        btTransform pose;
        float volume;
        btVector3 unitInertia;
    };
    std::vector<Part> parts;
    float total = 0.0f;
    for (Collider* collider : object.colliders) {
        // Needs a list without empty slots and a built shape on every collider; RebuildBody sees
        // to both before calling.
        ShapeGeom geom;
        FillDims(*collider, collider->_shapeScale, geom);
        float volume = ShapeVolume(geom);
        btVector3 unit(0, 0, 0);
        collider->_btShape->calculateLocalInertia(1.0f, unit);
        parts.push_back({ToBt(collider->_localPosition, collider->_localRotation), volume, unit});
        total += volume;
    }
    btVector3 com(0, 0, 0);
    if (parts.size() == 1 && !body._customCenterOfMass) {
        // One shape: the simulated frame is the shape's own frame.
        object.massFrame = parts[0].pose;
        object.massFrameInv = object.massFrame.inverse();
        btVector3 inertia = parts[0].unitInertia * body._mass;
        // Bullet reads a zero moment as an axis that cannot turn, so every axis gets at least a
        // tiny one.
        float floor = 1e-6f * std::max(body._mass, 1e-6f);
        inertia.setMax(btVector3(floor, floor, floor));
        body._massPosition = FromBt(parts[0].pose.getOrigin());
        body._massRotation = FromBt(parts[0].pose.getRotation());
        body._inertia = FromBt(inertia);
        ++body._massRevision;
        return;
    }
    if (body._customCenterOfMass) {
        com = ToBt(body._centerOfMass);
    } else if (total > 0.0f) {
        // Volume-weighted mean of the shape origins: volumes 1 at x = 0 and 3 at x = 4 put the
        // centre at x = 3.
        for (const Part& part : parts)
            com += part.pose.getOrigin() * (part.volume / total);
    }
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    btMatrix3x3 principal = btMatrix3x3::getIdentity();
    btVector3 inertia;
    if (total > 0.0f) {
        for (const Part& part : parts) {
            float mass = body._mass * part.volume / total;
            const btMatrix3x3& r = part.pose.getBasis();
            btMatrix3x3 local(part.unitInertia.x() * mass, 0, 0, 0, part.unitInertia.y() * mass, 0, 0, 0,
                              part.unitInertia.z() * mass);
            // Turns the shape's diagonal inertia into the body's axes; the loop below then moves
            // it to the shared centre by the parallel axis theorem. A 1 kg part at d = (1, 0, 0)
            // adds 1 to the y and z moments and nothing to x.
            tensor = tensor + r * local * r.transpose();
            btVector3 d = part.pose.getOrigin() - com;
            float d2 = d.length2();
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    tensor[i][j] += mass * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
            }
        }
        // Bullet stores inertia as three moments only, so the tensor is diagonalized and its axes
        // become the rotation of the mass frame.
        tensor.diagonalize(principal, 1e-6f, 32);
        inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    } else {
        // No volume to go by: uses the inertia of a solid 1 m cube, mass / 6 about each axis.
        inertia = btVector3(1, 1, 1) * (body._mass / 6.0f);
    }
    float floor = 1e-6f * std::max(body._mass, 1e-6f);
    inertia.setMax(btVector3(floor, floor, floor));
    object.massFrame = btTransform(principal, com);
    object.massFrameInv = object.massFrame.inverse();
    body._massPosition = FromBt(com);
    btQuaternion q;
    principal.getRotation(q);
    body._massRotation = FromBt(q);
    body._inertia = FromBt(inertia);
    ++body._massRevision;
}

void PhysicsScene::RebuildBody(PhysicsObject& object) {
    Rigidbody& body = *object.body;
    btRigidBody* rb = body._rb.get();
    // Pose of the body now, before its mass frame changes.
    btTransform pose = BodyPose(body);
    // Taken with the old massFrameInv, which ComputeMassProperties is about to overwrite.
    btTransform interpolationPose = rb->getInterpolationWorldTransform() * object.massFrameInv;

    // Drops the slots emptied by Detach, so that the new compound gets one child per collider, in
    // the same order.
    std::erase(object.colliders, nullptr);
    Transform& bodyTransform = body.transform();
    Vector3 bodyPosition = bodyTransform.position();
    Quaternion bodyRotation = bodyTransform.rotation();
    Quaternion inverse = Quaternion::Inverse(bodyRotation);
    std::vector<Collider*> kept;
    for (Collider* collider : object.colliders) {
        // Old shapes go to object.retired, as the current compound still points at them. A
        // collider whose shape cannot be built leaves the body without a host.
        if (!EnsureShape(*collider, collider->transform().lossyScale(), &object)) {
            collider->_host = nullptr;
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        ShapePoseFromTransform(*collider, position, rotation);
        // Measured against the body's transform, not its simulated pose: the transforms of body
        // and collider move together, so their difference is free of simulation lag.
        collider->_localPosition = inverse * (position - bodyPosition);
        collider->_localRotation = (inverse * rotation).Normalized();
        collider->_seenVersion = collider->transform().changeVersion();
        kept.push_back(collider);
    }
    object.colliders = std::move(kept);
    ComputeMassProperties(body, object);

    // A body of one collider uses that shape directly (its frame is the simulated frame);
    // others use a compound whose child i is collider i.
    object.direct = object.colliders.size() == 1 && !body._customCenterOfMass;
    auto compound = std::make_unique<btCompoundShape>(object.colliders.size() > 8,
                                                      static_cast<int>(object.colliders.size()));
    if (!object.direct) {
        for (Collider* collider : object.colliders) {
            compound->addChildShape(object.massFrameInv *
                                        ToBt(collider->_localPosition, collider->_localRotation),
                                    collider->_btShape.get());
        }
    }
    std::unique_ptr<btCompoundShape> old = std::move(object.compound);
    object.compound = std::move(compound);
    rb->setCollisionShape(object.direct ? object.colliders[0]->_btShape.get() : object.compound.get());
    ApplyMassProps(body);
    ApplyBodySettings(body);
    rb->setWorldTransform(pose * object.massFrame);
    rb->setInterpolationWorldTransform(interpolationPose * object.massFrame);
    UpdateFilterBits(object);
    RefreshObject(object);
    // The old compound and shapes may be freed only now, after setCollisionShape switched Bullet
    // to the new ones and RefreshObject dropped the pairs whose contacts were made with the old
    // ones.
    old.reset();
    object.retired.clear();
    object.dirty = false;
}

// Pose changes of a body's children relative to the body: new child frames and centre of
// mass without rebuilding shapes.
void PhysicsScene::UpdateBodyChildren(PhysicsObject& object) {
    // The colliders' _localPosition and _localRotation must already hold the new poses; they are
    // only read here.
    Rigidbody& body = *object.body;
    btRigidBody* rb = body._rb.get();
    btTransform pose = BodyPose(body);
    btTransform interpolationPose = rb->getInterpolationWorldTransform() * object.massFrameInv;
    ComputeMassProperties(body, object);
    // A direct body has no child frames to move; the new massFrame already carries the collider's
    // pose.
    int count = object.direct ? 0 : object.compound->getNumChildShapes();
    for (int i = 0; i < count && i < static_cast<int>(object.colliders.size()); ++i) {
        Collider* collider = object.colliders[static_cast<size_t>(i)];
        if (!collider) continue;
        object.compound->updateChildTransform(
            i, object.massFrameInv * ToBt(collider->_localPosition, collider->_localRotation),
            i == count - 1);
    }
    ApplyMassProps(body);
    rb->setWorldTransform(pose * object.massFrame);
    rb->setInterpolationWorldTransform(interpolationPose * object.massFrame);
    _dynamics->updateSingleAabb(rb);
    if (!body._isKinematic) rb->activate(true);
}

} // namespace engine
