#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

bool PoseDiffers(const Vector3& p0, const Quaternion& q0, const Vector3& p1, const Quaternion& q1) {
    return (p0 - p1).SqrMagnitude() > 1e-12f || std::fabs(Quaternion::Dot(q0, q1)) < 1.0f - 1e-9f;
}

bool Holds(const btBroadphaseProxy& proxy, const btVector3& lo, const btVector3& hi) {
    return proxy.m_aabbMin.x() <= lo.x() && proxy.m_aabbMin.y() <= lo.y() && proxy.m_aabbMin.z() <= lo.z() &&
           proxy.m_aabbMax.x() >= hi.x() && proxy.m_aabbMax.y() >= hi.y() && proxy.m_aabbMax.z() >= hi.z();
}

// The bounds Bullet gives an object: its shape's box at its pose, padded by the contact
// distance.
void ShapeBounds(const btCollisionObject& object, btVector3& lo, btVector3& hi) {
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= pad;
    hi += pad;
}

} // namespace

// ---------------------------------------------------------------------------------
// Structure and transforms

void PhysicsScene::Flush() {
    const PhysicsSettings& settings = GetPhysicsSettings();
    if (settings.matrixRevision != _matrixRevision) {
        _matrixRevision = settings.matrixRevision;
        // Only objects whose colliders now accept other layers: every pair whose filter
        // changed has one of them, and refreshing one wakes what lies on it. The rest of
        // the world sleeps on.
        std::vector<Collider*> changed;
        for (Collider* collider : _colliders) {
            const uint32_t bits = AcceptBits(*collider);
            if (bits == collider->_acceptBits) continue;
            collider->_acceptBits = bits;
            changed.push_back(collider);
        }
        RefreshFilters(changed);
    }
    for (int pass = 0; pass < 4 && (!_pending.empty() || !_dirtyBodies.empty()); ++pass) {
        std::vector<Collider*> pending;
        pending.swap(_pending);
        for (Collider* collider : pending) {
            if (collider->_scene == this && collider->_pending) Attach(*collider);
        }
        std::vector<Rigidbody*> dirty;
        dirty.swap(_dirtyBodies);
        for (Rigidbody* body : dirty) {
            if (body->_scene == this && body->_object->dirty) RebuildBody(*body->_object);
        }
    }
}

void PhysicsScene::SyncPoses() {
    // Only what moved since it was last looked at: bodies whose transform, colliders or
    // followers game code touched (their watches put them on the list), and static
    // geometry that moved. A body stays on the list until the next step prepares it.
    for (size_t i = 0; i < _touched.size(); ++i) {
        Rigidbody* body = _touched[i];
        if (body->_scene == this) SyncBody(*body);
    }
    if (!_movedStatics.empty()) {
        std::vector<Collider*> moved;
        moved.swap(_movedStatics);
        for (Collider* collider : moved) {
            collider->_staticMoved = false;
            if (collider->_scene == this) SyncStatic(*collider);
        }
    }
}

void PhysicsScene::SyncBody(Rigidbody& body) {
    Transform& t = body.transform();
    uint32_t version = t.changeVersion();
    btRigidBody* rb = body._rb.get();
    PhysicsObject& object = *body._object;
    bool moved = version != body._seenVersion;
    if (moved) {
        Vector3 position = t.position();
        Quaternion rotation = t.rotation();
        btTransform world = ToBt(position, rotation) * object.massFrame;
        rb->setWorldTransform(world);
        if (!body._isKinematic) {
            rb->setInterpolationWorldTransform(world);
            rb->activate(true);
            body._prevPosition = body._currPosition = position;
            body._prevRotation = body._currRotation = rotation;
        }
        body._seenVersion = version;
        _dynamics->updateSingleAabb(rb);
        if (body._isKinematic) WakeJointed(*rb);
    }
    bool childrenMoved = false;
    bool rebuild = false;
    Vector3 bodyPosition;
    Quaternion inverse;
    bool bodyPoseRead = false;
    auto relative = [&](Collider& collider, Vector3& position, Quaternion& rotation) {
        if (!bodyPoseRead) {
            bodyPosition = t.position();
            inverse = Quaternion::Inverse(t.rotation());
            bodyPoseRead = true;
        }
        Vector3 worldPosition;
        Quaternion worldRotation;
        ShapePoseFromTransform(collider, worldPosition, worldRotation);
        position = inverse * (worldPosition - bodyPosition);
        rotation = (inverse * worldRotation).Normalized();
    };
    for (Collider* collider : object.colliders) {
        if (!collider) continue;
        uint32_t colliderVersion = collider->transform().changeVersion();
        if (colliderVersion == collider->_seenVersion) continue;
        collider->_seenVersion = colliderVersion;
        Vector3 scale = collider->transform().lossyScale();
        if (scale.x != collider->_shapeScale.x || scale.y != collider->_shapeScale.y ||
            scale.z != collider->_shapeScale.z) {
            rebuild = true;
            continue;
        }
        // A collider on the body's own object moves only with it (a new centre or size
        // reshapes it): read back from the world pose, its place in the body would change
        // by rounding alone, and the body's mass frame be worked out again for nothing.
        if (&collider->transform() == &t) continue;
        Vector3 position;
        Quaternion rotation;
        relative(*collider, position, rotation);
        if (PoseDiffers(position, rotation, collider->_localPosition, collider->_localRotation)) {
            collider->_localPosition = position;
            collider->_localRotation = rotation;
            childrenMoved = true;
        }
    }
    std::vector<Collider*> reshaped;
    for (Collider* collider : object.followers) {
        uint32_t colliderVersion = collider->transform().changeVersion();
        if (colliderVersion == collider->_seenVersion) continue;
        collider->_seenVersion = colliderVersion;
        Vector3 scale = collider->transform().lossyScale();
        if (scale.x != collider->_shapeScale.x || scale.y != collider->_shapeScale.y ||
            scale.z != collider->_shapeScale.z) {
            reshaped.push_back(collider);
            continue;
        }
        relative(*collider, collider->_localPosition, collider->_localRotation);
    }
    for (Collider* collider : reshaped)
        ColliderShapeChanged(*collider);
    if (rebuild) {
        MarkBodyDirty(body);
    } else if (childrenMoved) {
        UpdateBodyChildren(object);
    }
    if (moved) PlaceFollowers(body);
}

// Static geometry moved by game code (authored static objects never move).
void PhysicsScene::SyncStatic(Collider& collider) {
    PhysicsObject* single = collider._single.get();
    if (!single || single->body) return;
    const GameObject& owner = collider.gameObject();
    if (owner.isStatic()) return;
    uint32_t version = collider.transform().changeVersion();
    if (version == collider._seenVersion) return;
    collider._seenVersion = version;
    Vector3 scale = collider.transform().lossyScale();
    if (scale.x != collider._shapeScale.x || scale.y != collider._shapeScale.y ||
        scale.z != collider._shapeScale.z) {
        ColliderShapeChanged(collider);
        return;
    }
    Vector3 position;
    Quaternion rotation;
    ShapePoseFromTransform(collider, position, rotation);
    if (!PoseDiffers(position, rotation, collider._localPosition, collider._localRotation)) return;
    WakeAround(*single->object);
    collider._localPosition = position;
    collider._localRotation = rotation;
    btTransform world = ToBt(position, rotation);
    single->object->setWorldTransform(world);
    single->object->setInterpolationWorldTransform(world);
    _dynamics->updateSingleAabb(single->object);
    WakeAround(*single->object);
}

void PhysicsScene::UpdateLayers() {
    if (_layersSeen && _world.layerRevision() == _layerRevision) return;
    _layersSeen = true;
    _layerRevision = _world.layerRevision();
    std::vector<Collider*> changed;
    for (Collider* collider : _colliders) {
        int layer = collider->gameObject().layer() & 31;
        if (layer == collider->_layer) continue;
        collider->_layer = layer;
        collider->_acceptBits = AcceptBits(*collider);
        changed.push_back(collider);
    }
    RefreshFilters(changed);
}

void PhysicsScene::RefreshFilters(const std::vector<Collider*>& colliders) {
    std::vector<PhysicsObject*> objects;
    for (Collider* collider : colliders) {
        if (collider->_host && !collider->_host->filterDirty) {
            collider->_host->filterDirty = true;
            objects.push_back(collider->_host);
        }
    }
    for (PhysicsObject* object : objects) {
        object->filterDirty = false;
        UpdateFilterBits(*object);
        RefreshObject(*object);
    }
}

// Bullet sets the box of every awake object again before each step. Kinematic bodies get
// theirs from the layer whenever it moves them (SyncBody, PrepareBody), their followers and
// moved static geometry too (PlaceFollowers, SyncStatic): an animated bone's box was set
// twice a step. A box that already holds the shape is left as it is; one added or rebuilt
// since, whose box was made without the contact distance, gets it here. Dynamic bodies
// moved in the solver, and their boxes span the pose Bullet predicts for them too: Bullet's.
void SceneDynamicsWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!object->isActive()) continue;
        if (object->isStaticOrKinematicObject()) {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (!proxy) continue;
            btVector3 lo, hi;
            ShapeBounds(*object, lo, hi);
            if (Holds(*proxy, lo, hi)) continue;
        }
        updateSingleAabb(object);
    }
}

void PhysicsScene::SyncTransforms() {
    Flush();
    SyncPoses();
    Flush();
    UpdateLayers();
}

} // namespace engine
