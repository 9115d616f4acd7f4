/*
 * Decides where each collider lives in Bullet and keeps it there. A collider enters through the
 * _pending queue; Attach then adds solid non-mesh colliders to their body's shared shape, and
 * gives triggers, meshes and colliders without a body a collision object of their own. Objects of
 * this second kind that have a body are its followers and are moved along by PlaceFollowers.
 * Detach undoes either case, and a change of owner runs as detach, queue and attach. Layer bits
 * are gathered per object, and nearby sleeping bodies are woken when an object appears, changes or
 * goes.
 */
#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

// ---------------------------------------------------------------------------------
// Colliders

void PhysicsScene::AddCollider(Collider& collider) {
    if (collider._scene) return;
    collider._scene = this;
    // Masked to 0..31 because UpdateFilterBits shifts 1u by it; layer 33 would count as layer 1.
    collider._layer = collider.gameObject().layer() & 31;
    collider._acceptBits = AcceptBits(collider);
    collider._registryIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(&collider);
    collider._pending = true;
    _pending.push_back(&collider);
    collider.transform().AddWatch(collider._watch);
}

void PhysicsScene::RemoveCollider(Collider& collider) {
    if (collider._scene != this) return;
    if (Transform* watched = collider._watch.watched()) watched->RemoveWatch(collider._watch);
    // The collider leaves each queue it is flagged for before it is torn down, so that none of
    // them keeps a pointer to it.
    if (collider._staticMoved) {
        std::erase(_movedStatics, &collider);
        collider._staticMoved = false;
    }
    if (collider._doomed) {
        std::erase(_doomedColliders, &collider);
        collider._doomed = false;
    }
    if (collider._pending) {
        std::erase(_pending, &collider);
        collider._pending = false;
    }
    // Inside a body, Detach hands the shape to the host's retired list, so the reset below finds
    // nothing to free. A collider with its own object has its shape freed only after that object
    // has left the world.
    Detach(collider);
    RemoveFromRegistry(_colliders, collider);
    collider._btShape.reset();
    collider._shapeDirty = true;
    collider._scene = nullptr;
    EndPairsOf(collider);
}

void PhysicsScene::ColliderReattach(Collider& collider) {
    if (collider._scene != this) return;
    if (collider._pending) return;
    // Same body as before (or still static): nothing moves between objects.
    if (collider._host && !collider._shapeDirty) {
        Rigidbody* body = FindBody(collider);
        bool ownObject = collider._isTrigger || collider.shape() == ColliderShape::Mesh || !body;
        bool inCompound = collider._host->kind == PhysicsObject::Kind::Body;
        // Stays put only if body, kind of host and trigger flag all still fit. A solid box in a
        // body has ownObject false and inCompound true, and returns; once made a trigger, both are
        // true and it moves. The flag is compared too because a trigger mesh turned solid keeps
        // its own object but needs other collision flags.
        if (collider._host->body == body && inCompound != ownObject &&
            collider._host->trigger == collider._isTrigger)
            return;
    }
    Detach(collider);
    collider._pending = true;
    _pending.push_back(&collider);
}

void PhysicsScene::ColliderShapeChanged(Collider& collider) {
    if (collider._scene != this) return;
    collider._shapeDirty = true;
    if (collider._pending) return;
    // The compound is remade by RebuildBody, where EnsureShape sees _shapeDirty; a collider with
    // its own object is taken apart and queued instead.
    if (collider._host && collider._host->kind == PhysicsObject::Kind::Body) {
        MarkBodyDirty(*collider._host->body);
        return;
    }
    Detach(collider);
    collider._pending = true;
    _pending.push_back(&collider);
}

void PhysicsScene::ColliderFilterChanged(Collider& collider) {
    if (collider._scene != this) return;
    collider._layer = collider.gameObject().layer() & 31;
    collider._acceptBits = AcceptBits(collider);
    if (collider._host) {
        UpdateFilterBits(*collider._host);
        // Remaking the broadphase proxy drops existing pairs, so the new bits count for objects
        // already touching.
        RefreshObject(*collider._host);
    }
}

// Returns true when _btShape fits the given scale, building it if needed. On false (a mesh without
// Bullet data) the old shape and its dirty flag are left as they were.
bool PhysicsScene::EnsureShape(Collider& collider, const Vector3& scale, PhysicsObject* retireInto) {
    bool sameScale = collider._shapeScale.x == scale.x && collider._shapeScale.y == scale.y &&
                     collider._shapeScale.z == scale.z;
    if (collider._btShape && !collider._shapeDirty && sameScale) return true;
    ShapeGeom geom;
    FillDims(collider, scale, geom);
    std::unique_ptr<btCollisionShape> shape;
    switch (collider.shape()) {
    case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(geom.half);
        float smallest = std::min({geom.half.x(), geom.half.y(), geom.half.z()});
        // Bullet's margin lies inside the box, so it must stay well below the smallest half
        // extent: 0.1 gives 0.025, and 0.5 is capped at 0.04.
        box->setMargin(std::min(0.04f, smallest * 0.25f));
        shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        shape = std::make_unique<btSphereShape>(geom.radius);
        break;
    case ColliderShape::Capsule:
        if (geom.axis == 0) {
            // Bullet counts only the cylinder between the caps as height: radius 0.5 and
            // halfHeight 0.5 make a capsule 2 units long overall.
            shape = std::make_unique<btCapsuleShapeX>(geom.radius, geom.halfHeight * 2.0f);
        } else if (geom.axis == 2) {
            shape = std::make_unique<btCapsuleShapeZ>(geom.radius, geom.halfHeight * 2.0f);
        } else {
            shape = std::make_unique<btCapsuleShape>(geom.radius, geom.halfHeight * 2.0f);
        }
        break;
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider).sharedMesh();
        if (!mesh || !mesh->bulletShape()) return false;
        // Wraps the mesh's own triangle shape without copying it, so one mesh can serve colliders
        // of different scales, but its shape must outlive each wrapper.
        shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->bulletShape(), ToBt(scale));
        break;
    }
    }
    if (collider._btShape) {
        // With retireInto the old shape outlives this call, for a compound that still points at
        // it; without, no collision object may be using it.
        if (retireInto) {
            retireInto->retired.push_back(std::move(collider._btShape));
        } else {
            collider._btShape.reset();
        }
    }
    collider._btShape = std::move(shape);
    collider._shapeScale = scale;
    collider._shapeDirty = false;
    return true;
}

void PhysicsScene::Attach(Collider& collider) {
    collider._pending = false;
    Rigidbody* body = FindBody(collider);
    bool ownObject = collider._isTrigger || collider.shape() == ColliderShape::Mesh || !body;
    if (!ownObject) {
        PhysicsObject& object = *body->_object;
        object.colliders.push_back(&collider);
        collider._host = &object;
        MarkBodyDirty(*body);
        return;
    }
    CreateSingle(collider, body);
}

void PhysicsScene::Detach(Collider& collider) {
    PhysicsObject* host = collider._host;
    if (!host) return;
    if (host->kind == PhysicsObject::Kind::Body) {
        for (Collider*& slot : host->colliders) {
            // The slot is emptied, not erased, so that collider i still matches compound child i
            // until RebuildBody runs.
            if (slot == &collider) slot = nullptr;
        }
        if (collider._btShape) host->retired.push_back(std::move(collider._btShape));
        collider._shapeDirty = true;
        MarkBodyDirty(*host->body);
        collider._host = nullptr;
        return;
    }
    DestroySingle(collider);
}

void PhysicsScene::CreateSingle(Collider& collider, Rigidbody* body) {
    collider._host = nullptr;
    // Without a shape the collider stays registered but has no host and no collision object.
    if (!EnsureShape(collider, collider.transform().lossyScale(), nullptr)) return;
    auto object = std::make_unique<PhysicsObject>();
    object->kind = PhysicsObject::Kind::Single;
    object->body = body;
    object->trigger = collider._isTrigger;
    object->colliders.push_back(&collider);
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(collider._btShape.get());
    co->setUserPointer(object.get());
    int flags = 0;
    if (collider._isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    co->setCollisionFlags(flags);

    Vector3 position;
    Quaternion rotation;
    ShapePoseFromTransform(collider, position, rotation);
    btTransform world;
    if (body) {
        Transform& bodyTransform = body->transform();
        Quaternion inverse = Quaternion::Inverse(bodyTransform.rotation());
        collider._localPosition = inverse * (position - bodyTransform.position());
        collider._localRotation = (inverse * rotation).Normalized();
        // Starts from the simulated pose, which can differ from the transform, so the follower
        // sits where Bullet has the body.
        world = BodyPose(*body) * ToBt(collider._localPosition, collider._localRotation);
    } else {
        collider._localPosition = position;
        collider._localRotation = rotation;
        world = ToBt(position, rotation);
    }
    co->setWorldTransform(world);
    co->setInterpolationWorldTransform(world);
    object->object = co.get();
    object->ownedObject = std::move(co);
    UpdateFilterBits(*object);
    // Objects in the static group skip each other, and Bullet puts kinematic bodies in that group
    // by default, so a pair needs a partner outside it.
    _dynamics->addCollisionObject(object->object, btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    object->object->forceActivationState(body && body->_rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    if (body) body->_object->followers.push_back(&collider);
    collider._host = object.get();
    collider._single = std::move(object);
    collider._seenVersion = collider.transform().changeVersion();
    WakeAround(*collider._single->object);
}

void PhysicsScene::DestroySingle(Collider& collider) {
    if (!collider._single) {
        collider._host = nullptr;
        return;
    }
    PhysicsObject& object = *collider._single;
    if (object.body && object.body->_object) std::erase(object.body->_object->followers, &collider);
    if (object.mixed) --_mixedCount;
    // Done before removal, while the object still has the broadphase handle WakeAround asks for.
    // The collider keeps its _btShape, so a later CreateSingle can reuse it at the same scale.
    WakeAround(*object.object);
    _dynamics->removeCollisionObject(object.object);
    collider._single.reset();
    collider._host = nullptr;
}

void PhysicsScene::UpdateFilterBits(PhysicsObject& object) {
    bool wasMixed = object.mixed;
    object.layerBits = 0;
    object.acceptBits = 0;
    object.mixed = false;
    object.solid = false;
    const Collider* first = nullptr;
    int count = 0;
    for (const Collider* collider : object.colliders) {
        if (!collider) continue;
        ++count;
        object.layerBits |= 1u << collider->_layer;
        object.acceptBits |= collider->_acceptBits;
        object.solid = true;
        if (!first) {
            first = collider;
        } else if (first->_layer != collider->_layer || first->_acceptBits != collider->_acceptBits) {
            // With mixed set, the combined bits cannot stand for each collider: layers 3 and 5
            // give layerBits 40, which fits neither alone.
            object.mixed = true;
        }
    }
    if (object.mixed != wasMixed) _mixedCount += object.mixed ? 1 : -1;
    if (object.kind == PhysicsObject::Kind::Body && object.object) {
        int flags = object.object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (count > 1) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        object.object->setCollisionFlags(flags);
    }
}

void PhysicsScene::RefreshObject(PhysicsObject& object) {
    if (!object.object->getBroadphaseHandle()) return;
    _dynamics->refreshBroadphaseProxy(object.object);
    if (object.isDynamicBody()) object.object->activate(true);
    WakeAround(*object.object);
}

void PhysicsScene::WakeAround(btCollisionObject& object) {
    if (!object.getCollisionShape() || !object.getBroadphaseHandle()) return;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    WakeAround(lo, hi);
}

void PhysicsScene::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    struct Callback : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* entry = static_cast<PhysicsObject*>(object->getUserPointer());
            if (entry && entry->isDynamicBody() && object->getActivationState() == ISLAND_SLEEPING)
                object->activate(true);
            return true;
        }
    } callback;
    // Resting bodies can sit a small gap apart, so the box grows by 0.05 on each side to reach
    // them.
    btVector3 margin(0.05f, 0.05f, 0.05f);
    _broadphase->aabbTest(aabbMin - margin, aabbMax + margin, callback);
}

// Bodies asleep on a joint to a kinematic body do not notice it move on their own.
void PhysicsScene::WakeJointed(btRigidBody& body) {
    for (int i = 0; i < body.getNumConstraintRefs(); ++i) {
        btTypedConstraint* constraint = body.getConstraintRef(i);
        btRigidBody& other =
            &constraint->getRigidBodyA() == &body ? constraint->getRigidBodyB() : constraint->getRigidBodyA();
        // A joint to the world has Bullet's fixed body as its other end, which is static and is
        // passed over here.
        if (!other.isStaticOrKinematicObject()) other.activate(true);
    }
}

void PhysicsScene::PlaceFollowers(Rigidbody& body) {
    if (body._object->followers.empty()) return;
    btTransform pose = BodyPose(body);
    int state = body._rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    for (Collider* collider : body._object->followers) {
        btCollisionObject* object = collider->_single->object;
        btTransform world = pose * ToBt(collider->_localPosition, collider->_localRotation);
        object->setWorldTransform(world);
        object->setInterpolationWorldTransform(world);
        object->forceActivationState(state);
        // Bounds are updated here so that queries made before the next step find the follower at
        // its new place.
        _dynamics->updateSingleAabb(object);
    }
}

} // namespace engine
