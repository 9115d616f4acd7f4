#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

const PhysicMaterial kDefaultMaterial{};

const PhysicMaterial& MaterialOf(const Collider* collider) {
    return collider && collider->sharedMaterial() ? *collider->sharedMaterial() : kDefaultMaterial;
}

// Friction and bounce of a new contact from the two objects' materials. An object of one
// collider has one material; a body of several colliders also has its contacts looked at
// per child (below), since its children's materials may differ.
const PhysicMaterial& MaterialOfObject(const btCollisionObject* object) {
    auto* entry = static_cast<const PhysicsObject*>(object->getUserPointer());
    return MaterialOf(entry ? entry->ColliderAt(-1) : nullptr);
}

btScalar CombinedFriction(const btCollisionObject* body0, const btCollisionObject* body1) {
    const PhysicMaterial& ma = MaterialOfObject(body0);
    const PhysicMaterial& mb = MaterialOfObject(body1);
    return PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine, mb.dynamicFriction,
                                   mb.frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* body0, const btCollisionObject* body1) {
    const PhysicMaterial& ma = MaterialOfObject(body0);
    const PhysicMaterial& mb = MaterialOfObject(body1);
    return PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
}

// Only bodies on joints resist rolling (see ApplyRestSettings), whatever they lie on.
btScalar CombinedRollingFriction(const btCollisionObject* body0, const btCollisionObject* body1) {
    return std::max(body0->getRollingFriction(), body1->getRollingFriction());
}

btScalar CombinedSpinningFriction(const btCollisionObject* body0, const btCollisionObject* body1) {
    return std::max(body0->getSpinningFriction(), body1->getSpinningFriction());
}

// Friction and bounce per pair of colliders (a compound body's children may differ).
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                    const btCollisionObjectWrapper* wrap1, int, int index1) {
    auto* a = static_cast<PhysicsObject*>(wrap0->getCollisionObject()->getUserPointer());
    auto* b = static_cast<PhysicsObject*>(wrap1->getCollisionObject()->getUserPointer());
    const PhysicMaterial& ma = MaterialOf(a ? a->ColliderAt(index0) : nullptr);
    const PhysicMaterial& mb = MaterialOf(b ? b->ColliderAt(index1) : nullptr);
    point.m_combinedFriction = PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine,
                                                       mb.dynamicFriction, mb.frictionCombine);
    point.m_combinedRestitution =
        PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return true;
}

btVector3 AbsScale(const Vector3& s) {
    return btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

float MaxAbs(const Vector3& s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

// Whether `trigger` is a trigger box that wholly holds the other object's broadphase box
// (which is current by the time pairs are tested, and a little larger than the object).
bool HeldByTriggerBox(const btCollisionObject& trigger, const btBroadphaseProxy& other) {
    auto* entry = static_cast<const PhysicsObject*>(trigger.getUserPointer());
    if (!entry || !entry->trigger) return false;
    const btCollisionShape* shape = trigger.getCollisionShape();
    if (!shape || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform& pose = trigger.getWorldTransform();
    const btVector3 centre = (other.m_aabbMin + other.m_aabbMax) * 0.5f;
    const btVector3 extents = (other.m_aabbMax - other.m_aabbMin) * 0.5f;
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 local = (centre - pose.getOrigin()) * basis; // into the box's frame
    constexpr float kSlack = 0.01f;
    for (int axis = 0; axis < 3; ++axis) {
        const btVector3 column = basis.getColumn(axis);
        const float reach = std::fabs(column.x()) * extents.x() + std::fabs(column.y()) * extents.y() +
                            std::fabs(column.z()) * extents.z();
        if (std::fabs(local[axis]) + reach > half[axis] - kSlack) return false;
    }
    return true;
}

// A trigger box that wholly holds the other object keeps the overlap it found when the
// object came in: testing a small object deep inside a large volume (the play area around
// the level) would only find the same overlap again, every step. Near its faces, or while
// the pair has found no overlap yet, the pair is tested as any other.
void TriggerAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two sleeping objects keep what they have (see SkipSeparatedPairs): most pairs of a
    // resting scene end here, before their objects' entries are looked at.
    if (!a.isActive() && !b.isActive()) return;
    if (pair.m_algorithm) {
        const btCollisionObject* held = HeldByTriggerBox(a, *pair.m_pProxy1)   ? &b
                                        : HeldByTriggerBox(b, *pair.m_pProxy0) ? &a
                                                                               : nullptr;
        if (held) {
            // Every shape of the held side must have found its overlap: a compound body
            // has one manifold per child it tested (none for a child that was outside).
            const btCollisionShape* shape = held->getCollisionShape();
            const int shapes =
                shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
            static thread_local btManifoldArray manifolds;
            manifolds.resize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            bool inside = manifolds.size() == shapes;
            for (int i = 0; inside && i < manifolds.size(); ++i) {
                const btPersistentManifold& manifold = *manifolds[i];
                inside = manifold.getNumContacts() > 0;
                for (int p = 0; inside && p < manifold.getNumContacts(); ++p)
                    inside = manifold.getContactPoint(p).getDistance() <= 0.0f;
            }
            if (inside) return;
        }
    }
    SkipSeparatedPairs(pair, dispatcher, info);
}

} // namespace

bool PhysicsObject::isDynamicBody() const {
    return kind == Kind::Body && body && !body->isKinematic();
}

// ---------------------------------------------------------------------------------
// Construction

PhysicsScene::PhysicsScene(World& world) : _world(world) {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    // One contact distance for every shape size: contacts form 2 cm before surfaces meet,
    // so fast bodies stop at the surface instead of sinking in first.
    _dispatcher->setDispatcherFlags(_dispatcher->getDispatcherFlags() &
                                    ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    // Triggers' held objects first, then pairs whose bounds are apart: both skip the narrowphase.
    _dispatcher->setNearCallback(&TriggerAwareNearCallback);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _dynamics = std::make_unique<SceneDynamicsWorld>(*this, _dispatcher.get(), _broadphase.get(),
                                                     _solver.get(), _configuration.get());
    _filter = std::make_unique<SceneFilter>();
    _dynamics->getPairCache()->setOverlapFilterCallback(_filter.get());
    _dynamics->setForceUpdateAllAabbs(false);
    _dynamics->setGravity(ToBt(GetPhysicsSettings().gravity));
    _matrixRevision = GetPhysicsSettings().matrixRevision;
    _mainThread = std::this_thread::get_id();
    gContactAddedCallback = &OnContactAdded;
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gCalculateCombinedRollingFrictionCallback = &CombinedRollingFriction;
    gCalculateCombinedSpinningFrictionCallback = &CombinedSpinningFriction;
    // Bodies rest after half a second below the sleep speeds.
    gDeactivationTime = 0.5f;
}

PhysicsScene::~PhysicsScene() {
    _shuttingDown = true;
    // Components normally unregister while the world tears down; drop what is left.
    for (Joint* joint : std::vector<Joint*>(_joints))
        RemoveJoint(*joint);
    for (Collider* collider : std::vector<Collider*>(_colliders))
        RemoveCollider(*collider);
    for (Rigidbody* body : std::vector<Rigidbody*>(_bodies))
        RemoveBody(*body);
    // gContactAddedCallback stays: other worlds may still be running, and it only reads
    // the colliders it is handed.
    _dynamics.reset();
}

btDiscreteDynamicsWorld& PhysicsScene::dynamics() {
    return *_dynamics;
}

PhysicsScene::PairKey PhysicsScene::KeyOf(const Collider& a, const Collider& b) const {
    uint64_t ia = a.GetInstanceID(), ib = b.GetInstanceID();
    return ia < ib ? PairKey{ia, ib} : PairKey{ib, ia};
}

// ---------------------------------------------------------------------------------
// Geometry of colliders

void PhysicsScene::FillDims(const Collider& collider, const Vector3& scale, ShapeGeom& geom) {
    geom.kind = collider.shape();
    switch (collider.shape()) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        geom.half = (ToBt(box.size()) * AbsScale(scale)).absolute() * 0.5f;
        geom.half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        geom.radius = std::max(std::fabs(sphere.radius()) * MaxAbs(scale), 1e-4f);
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        int axis = std::clamp(capsule.direction(), 0, 2);
        float other1 = std::fabs(scale[(axis + 1) % 3]), other2 = std::fabs(scale[(axis + 2) % 3]);
        geom.axis = axis;
        geom.radius = std::max(std::fabs(capsule.radius()) * std::max(other1, other2), 1e-4f);
        float height = std::fabs(capsule.height()) * std::fabs(scale[axis]);
        geom.halfHeight = std::max(0.0f, height * 0.5f - geom.radius);
        break;
    }
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        geom.mesh = mesh.sharedMesh().get();
        geom.meshScale = ToBt(scale);
        break;
    }
    }
}

namespace {
Vector3 CenterOf(const Collider& collider) {
    switch (collider.shape()) {
    case ColliderShape::Box:
        return static_cast<const BoxCollider&>(collider).center();
    case ColliderShape::Sphere:
        return static_cast<const SphereCollider&>(collider).center();
    case ColliderShape::Capsule:
        return static_cast<const CapsuleCollider&>(collider).center();
    case ColliderShape::Mesh:
        break;
    }
    return Vector3::zero;
}
} // namespace

void PhysicsScene::ShapePoseFromTransform(const Collider& collider, Vector3& position, Quaternion& rotation) {
    const Transform& t = collider.transform();
    rotation = t.rotation();
    Vector3 center = CenterOf(collider);
    position = t.position();
    if (center.SqrMagnitude() > 0.0f) position += rotation * Vector3::Scale(center, t.lossyScale());
}

ShapeGeom PhysicsScene::TransformGeom(const Collider& collider) {
    ShapeGeom geom;
    Vector3 position;
    Quaternion rotation;
    ShapePoseFromTransform(collider, position, rotation);
    geom.pose = ToBt(position, rotation);
    FillDims(collider, collider.transform().lossyScale(), geom);
    return geom;
}

btTransform PhysicsScene::ShapeWorldPose(const Collider& collider) const {
    const PhysicsObject* host = collider._host;
    if (host->kind == PhysicsObject::Kind::Body)
        return BodyPose(*host->body) * ToBt(collider._localPosition, collider._localRotation);
    return host->object->getWorldTransform();
}

ShapeGeom PhysicsScene::PhysicsGeom(const Collider& collider) const {
    if (!collider._host || !collider._btShape) return TransformGeom(collider);
    ShapeGeom geom;
    geom.pose = ShapeWorldPose(collider);
    FillDims(collider, collider._shapeScale, geom);
    return geom;
}

ShapeGeom PhysicsScene::QueryGeom(const PhysicsObject& entry, size_t index, const Collider& collider) const {
    if (collider._host != &entry || !collider._btShape || entry.dirty) return PhysicsGeom(collider);
    ShapeGeom geom;
    if (entry.kind == PhysicsObject::Kind::Single || entry.direct) {
        geom.pose = entry.object->getWorldTransform();
    } else if (entry.compound && index < static_cast<size_t>(entry.compound->getNumChildShapes())) {
        geom.pose =
            entry.object->getWorldTransform() * entry.compound->getChildTransform(static_cast<int>(index));
    } else {
        return PhysicsGeom(collider);
    }
    FillDims(collider, collider._shapeScale, geom);
    return geom;
}

btTransform PhysicsScene::MassFrame(const Rigidbody& body) const {
    return body._object ? body._object->massFrame : btTransform::getIdentity();
}

btTransform PhysicsScene::BodyPose(const Rigidbody& body) const {
    return body._rb->getWorldTransform() * body._object->massFrameInv;
}

Rigidbody* PhysicsScene::FindBody(const Collider& collider) {
    for (const Transform* node = &collider.transform(); node; node = node->parent()) {
        for (const auto& component : node->gameObject().components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (body && body->_scene && !body->IsDestroyed()) return body;
        }
    }
    return nullptr;
}

uint32_t PhysicsScene::AcceptBits(const Collider& collider) {
    const PhysicsSettings& settings = GetPhysicsSettings();
    uint32_t matrix = settings.collisionMask[collider._layer & 31];
    return (matrix | collider.includeLayers().bits()) & ~collider.excludeLayers().bits();
}

bool PhysicsScene::CollidersMayTouch(const Collider& a, const Collider& b) {
    return (a._acceptBits & (1u << b._layer)) && (b._acceptBits & (1u << a._layer));
}

bool PhysicsScene::ObjectsMayTouch(const PhysicsObject& a, const PhysicsObject& b) {
    if (!a.solid || !b.solid) return false;
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) {
        if (!a.body && !b.body) return false;
    } else if (!a.isDynamicBody() && !b.isDynamicBody()) {
        return false;
    }
    return (a.layerBits & b.acceptBits) && (b.layerBits & a.acceptBits);
}

bool PhysicsScene::Accepts(const Collider& collider, uint32_t layerMask, bool hitTriggers) {
    if (collider._isTrigger && !hitTriggers) return false;
    if (collider.IsDestroyed()) return false;
    // Every layer passes the full mask, so the object need not be looked at.
    if (layerMask == 0xFFFFFFFFu) return true;
    int layer = collider.gameObject().layer();
    return (layerMask & (1u << (layer & 31))) != 0;
}

// ---------------------------------------------------------------------------------
// Debug view

namespace {
class DebugAdapter : public btIDebugDraw {
public:
    DebugAdapter(IPhysicsDebugDraw& out, int mode) : _out(out), _mode(mode) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        _out.DrawLine(FromBt(from), FromBt(to), Color(color.x(), color.y(), color.z(), 1.0f));
    }
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                          const btVector3& color) override {
        drawLine(point, point + normal * 0.2f, color);
    }
    void reportErrorWarning(const char* warning) override { Log::Warning(warning); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { _mode = mode; }
    int getDebugMode() const override { return _mode; }

private:
    IPhysicsDebugDraw& _out;
    int _mode;
};
} // namespace

void PhysicsScene::DrawDebug(IPhysicsDebugDraw& drawer, int flags) {
    if (_stepping) return;
    Flush();
    int mode = 0;
    if (flags & DebugDrawColliders) mode |= btIDebugDraw::DBG_DrawWireframe;
    if (flags & DebugDrawContacts) mode |= btIDebugDraw::DBG_DrawContactPoints;
    if (flags & DebugDrawBounds) mode |= btIDebugDraw::DBG_DrawAabb;
    if (flags & DebugDrawJoints)
        mode |= btIDebugDraw::DBG_DrawConstraints | btIDebugDraw::DBG_DrawConstraintLimits;
    if (!mode) return;
    DebugAdapter adapter(drawer, mode);
    _dynamics->setDebugDrawer(&adapter);
    _dynamics->debugDrawWorld();
    _dynamics->setDebugDrawer(nullptr);
}

} // namespace engine
