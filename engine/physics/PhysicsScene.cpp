#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

// Bullet's hooks: contact filtering per child collider before the solver, and the
// angular speed cap before poses are integrated.
class SceneDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    SceneDynamicsWorld(PhysicsScene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _scene(scene) {}

    void solveConstraints(btContactSolverInfo& info) override {
        _scene.FilterMixedManifolds();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

protected:
    void integrateTransforms(btScalar timeStep) override {
        _scene.ClampAngularVelocities();
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    PhysicsScene& _scene;
};

// Which broadphase pairs may ever touch: the layer matrix, the trigger and body rules.
class SceneFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        auto* a = static_cast<PhysicsObject*>(
            static_cast<btCollisionObject*>(proxy0->m_clientObject)->getUserPointer());
        auto* b = static_cast<PhysicsObject*>(
            static_cast<btCollisionObject*>(proxy1->m_clientObject)->getUserPointer());
        if (!a || !b) return false;
        return PhysicsScene::ObjectsMayTouch(*a, *b);
    }
};

namespace {

const PhysicMaterial kDefaultMaterial{};

const PhysicMaterial& MaterialOf(const Collider* collider) {
    return collider && collider->sharedMaterial() ? *collider->sharedMaterial() : kDefaultMaterial;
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

// Bullet's damping keeps (1 - d)^dt of the velocity per step; drag here removes drag * dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = 1.0f - drag * dt;
    if (keep <= 0.0f) return 1.0f;
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

btQuaternion AxisBasis(const Vector3& axis, const Vector3& secondary) {
    btVector3 x = ToBt(axis);
    if (x.length2() < 1e-10f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBt(secondary);
    btVector3 z = x.cross(y);
    if (z.length2() < 1e-10f) {
        y = std::fabs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
        z = x.cross(y);
    }
    z.normalize();
    y = z.cross(x);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    btQuaternion q;
    basis.getRotation(q);
    return q;
}

btVector3 AbsScale(const Vector3& s) {
    return btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}

float MaxAbs(const Vector3& s) {
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

bool PoseDiffers(const Vector3& p0, const Quaternion& q0, const Vector3& p1, const Quaternion& q1) {
    return (p0 - p1).SqrMagnitude() > 1e-12f || std::fabs(Quaternion::Dot(q0, q1)) < 1.0f - 1e-9f;
}

} // namespace

template <class T>
void PhysicsScene::RemoveFromRegistry(std::vector<T*>& list, T& item) {
    int index = item._registryIndex;
    if (index < 0 || index >= static_cast<int>(list.size()) || list[static_cast<size_t>(index)] != &item)
        return;
    T* last = list.back();
    list[static_cast<size_t>(index)] = last;
    last->_registryIndex = index;
    list.pop_back();
    item._registryIndex = -1;
}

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
    if (collider.IsDestroyed()) return false;
    if (collider._isTrigger && !hitTriggers) return false;
    int layer = collider.gameObject().layer();
    return (layerMask & (1u << (layer & 31))) != 0;
}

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
    if (body._interpolate) ++_interpolatedCount;
    _depthDirty = true;
    MarkBodyDirty(body);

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
        if (collider->_btShape) object.retired.push_back(std::move(collider->_btShape));
        if (collider->_scene == this && !collider->_pending) {
            collider->_pending = true;
            _pending.push_back(collider);
        }
    }
    object.colliders.clear();
    for (Collider* follower : std::vector<Collider*>(object.followers)) {
        DestroySingle(*follower);
        if (follower->_scene == this && !follower->_pending) {
            follower->_pending = true;
            _pending.push_back(follower);
        }
    }
    WakeAround(*rb);
    _dynamics->removeRigidBody(rb);
    std::erase(_dirtyBodies, &body);
    if (object.mixed) --_mixedCount;
    if (body._interpolate) --_interpolatedCount;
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
    if (std::find(_dirtyBodies.begin(), _dirtyBodies.end(), &body) == _dirtyBodies.end())
        _dirtyBodies.push_back(&body);
}

void PhysicsScene::ApplyBodySettings(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    rb->setDamping(DampingFor(body._drag, _dampingStep), DampingFor(body._angularDrag, _dampingStep));
    auto frozen = [&](RigidbodyConstraints flag) { return HasFlag(body._constraints, flag) ? 0.0f : 1.0f; };
    rb->setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX),
                                  frozen(RigidbodyConstraints::FreezePositionY),
                                  frozen(RigidbodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(frozen(RigidbodyConstraints::FreezeRotationX),
                                   frozen(RigidbodyConstraints::FreezeRotationY),
                                   frozen(RigidbodyConstraints::FreezeRotationZ)));
    // Gravity is set per body so that sleeping bodies and toggles keep it right.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(body._useGravity ? ToBt(GetPhysicsSettings().gravity) : btVector3(0, 0, 0));
    // A body sleeps once its kinetic energy stays below 0.005 J per kg: 0.1 m/s, and the
    // spin at which its rotational energy reaches that.
    float inertia =
        std::max({body._inertia.x, body._inertia.y, body._inertia.z}) / std::max(body._mass, 1e-6f);
    float spin = inertia > 0.0f ? std::sqrt(0.01f / inertia) : 1.0f;
    rb->setSleepingThresholds(0.1f, std::clamp(spin, 0.1f, 2.0f));
    int flags = rb->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (body._isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
}

void PhysicsScene::ApplyMassProps(Rigidbody& body) {
    btRigidBody* rb = body._rb.get();
    if (body._isKinematic) {
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        rb->setMassProps(body._mass, ToBt(body._inertia));
    }
    // setMassProps marks a massless body static; kinematic bodies must stay kinematic.
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    rb->updateInertiaTensor();
}

void PhysicsScene::BodySettingsChanged(Rigidbody& body) {
    ApplyBodySettings(body);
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
        Vector3 position = FromBt(BodyPose(body).getOrigin());
        Quaternion rotation = FromBt(BodyPose(body).getRotation());
        body._prevPosition = body._currPosition = position;
        body._prevRotation = body._currRotation = rotation;
    }
    _dynamics->addRigidBody(rb);
    rb->forceActivationState(body._isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb->setDeactivationTime(0);
    WakeAround(*rb);
}

void PhysicsScene::TeleportBody(Rigidbody& body, const Vector3& position, const Quaternion& rotation) {
    btTransform world = ToBt(position, rotation) * body._object->massFrame;
    body._rb->setWorldTransform(world);
    body._rb->setInterpolationWorldTransform(world);
    if (!body._isKinematic) body._rb->activate(true);
    body._prevPosition = body._currPosition = position;
    body._prevRotation = body._currRotation = rotation;
    body._hasMovePosition = body._hasMoveRotation = false;
    PlaceFollowers(body);
    body.transform().SetPositionAndRotation(position, rotation);
    RecordVersions(body);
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
    _depthOrder = _bodies;
    std::stable_sort(_depthOrder.begin(), _depthOrder.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
}

// Mass, centre of mass and principal axes from the solid colliders' volumes.
void PhysicsScene::ComputeMassProperties(Rigidbody& body, PhysicsObject& object) {
    struct Part {
        btTransform pose;
        float volume;
        btVector3 unitInertia;
    };
    std::vector<Part> parts;
    float total = 0.0f;
    for (Collider* collider : object.colliders) {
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
            tensor = tensor + r * local * r.transpose();
            btVector3 d = part.pose.getOrigin() - com;
            float d2 = d.length2();
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    tensor[i][j] += mass * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
            }
        }
        tensor.diagonalize(principal, 1e-6f, 32);
        inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    } else {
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
    btTransform interpolationPose = rb->getInterpolationWorldTransform() * object.massFrameInv;

    std::erase(object.colliders, nullptr);
    Transform& bodyTransform = body.transform();
    Vector3 bodyPosition = bodyTransform.position();
    Quaternion bodyRotation = bodyTransform.rotation();
    Quaternion inverse = Quaternion::Inverse(bodyRotation);
    std::vector<Collider*> kept;
    for (Collider* collider : object.colliders) {
        if (!EnsureShape(*collider, collider->transform().lossyScale(), &object)) {
            collider->_host = nullptr;
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        ShapePoseFromTransform(*collider, position, rotation);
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
    old.reset();
    object.retired.clear();
    object.dirty = false;
}

// Pose changes of a body's children relative to the body: new child frames and centre of
// mass without rebuilding shapes.
void PhysicsScene::UpdateBodyChildren(PhysicsObject& object) {
    Rigidbody& body = *object.body;
    btRigidBody* rb = body._rb.get();
    btTransform pose = BodyPose(body);
    btTransform interpolationPose = rb->getInterpolationWorldTransform() * object.massFrameInv;
    ComputeMassProperties(body, object);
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

// ---------------------------------------------------------------------------------
// Colliders

void PhysicsScene::AddCollider(Collider& collider) {
    if (collider._scene) return;
    collider._scene = this;
    collider._layer = collider.gameObject().layer() & 31;
    collider._acceptBits = AcceptBits(collider);
    collider._registryIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(&collider);
    collider._pending = true;
    _pending.push_back(&collider);
}

void PhysicsScene::RemoveCollider(Collider& collider) {
    if (collider._scene != this) return;
    if (collider._pending) {
        std::erase(_pending, &collider);
        collider._pending = false;
    }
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
        RefreshObject(*collider._host);
    }
}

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
        box->setMargin(std::min(0.04f, smallest * 0.25f));
        shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        shape = std::make_unique<btSphereShape>(geom.radius);
        break;
    case ColliderShape::Capsule:
        if (geom.axis == 0) {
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
        shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->bulletShape(), ToBt(scale));
        break;
    }
    }
    if (collider._btShape) {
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
    if (!EnsureShape(collider, collider.transform().lossyScale(), nullptr)) return;
    auto object = std::make_unique<PhysicsObject>();
    object->kind = PhysicsObject::Kind::Single;
    object->body = body;
    object->trigger = collider._isTrigger;
    object->colliders.push_back(&collider);
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(collider._btShape.get());
    co->setUserPointer(object.get());
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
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
    for (const Collider* collider : object.colliders) {
        if (!collider) continue;
        object.layerBits |= 1u << collider->_layer;
        object.acceptBits |= collider->_acceptBits;
        object.solid = true;
        if (!first) {
            first = collider;
        } else if (first->_layer != collider->_layer || first->_acceptBits != collider->_acceptBits) {
            object.mixed = true;
        }
    }
    if (object.mixed != wasMixed) _mixedCount += object.mixed ? 1 : -1;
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
    btVector3 margin(0.05f, 0.05f, 0.05f);
    _broadphase->aabbTest(aabbMin - margin, aabbMax + margin, callback);
}

// Bodies asleep on a joint to a kinematic body do not notice it move on their own.
void PhysicsScene::WakeJointed(btRigidBody& body) {
    for (int i = 0; i < body.getNumConstraintRefs(); ++i) {
        btTypedConstraint* constraint = body.getConstraintRef(i);
        btRigidBody& other =
            &constraint->getRigidBodyA() == &body ? constraint->getRigidBodyB() : constraint->getRigidBodyA();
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
        _dynamics->updateSingleAabb(object);
    }
}

// ---------------------------------------------------------------------------------
// Structure and transforms

void PhysicsScene::Flush() {
    const PhysicsSettings& settings = GetPhysicsSettings();
    if (settings.matrixRevision != _matrixRevision) {
        _matrixRevision = settings.matrixRevision;
        for (Collider* collider : _colliders)
            collider->_acceptBits = AcceptBits(*collider);
        for (Rigidbody* body : _bodies) {
            UpdateFilterBits(*body->_object);
            RefreshObject(*body->_object);
        }
        for (Collider* collider : _colliders) {
            if (!collider->_single) continue;
            UpdateFilterBits(*collider->_single);
            RefreshObject(*collider->_single);
        }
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
    for (Rigidbody* body : _bodies) {
        Transform& t = body->transform();
        uint32_t version = t.changeVersion();
        btRigidBody* rb = body->_rb.get();
        PhysicsObject& object = *body->_object;
        bool moved = version != body->_seenVersion;
        if (moved) {
            Vector3 position = t.position();
            Quaternion rotation = t.rotation();
            btTransform world = ToBt(position, rotation) * object.massFrame;
            rb->setWorldTransform(world);
            if (!body->_isKinematic) {
                rb->setInterpolationWorldTransform(world);
                rb->activate(true);
                body->_prevPosition = body->_currPosition = position;
                body->_prevRotation = body->_currRotation = rotation;
            }
            body->_seenVersion = version;
            _dynamics->updateSingleAabb(rb);
            if (body->_isKinematic) WakeJointed(*rb);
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
            MarkBodyDirty(*body);
        } else if (childrenMoved) {
            UpdateBodyChildren(object);
        }
        if (moved) PlaceFollowers(*body);
    }
    // Static geometry moved by game code (authored static objects never move).
    for (Collider* collider : _colliders) {
        PhysicsObject* single = collider->_single.get();
        if (!single || single->body) continue;
        const GameObject& owner = collider->gameObject();
        if (owner.isStatic()) continue;
        uint32_t version = collider->transform().changeVersion();
        if (version == collider->_seenVersion) continue;
        collider->_seenVersion = version;
        Vector3 scale = collider->transform().lossyScale();
        if (scale.x != collider->_shapeScale.x || scale.y != collider->_shapeScale.y ||
            scale.z != collider->_shapeScale.z) {
            ColliderShapeChanged(*collider);
            continue;
        }
        Vector3 position;
        Quaternion rotation;
        ShapePoseFromTransform(*collider, position, rotation);
        if (!PoseDiffers(position, rotation, collider->_localPosition, collider->_localRotation)) continue;
        WakeAround(*single->object);
        collider->_localPosition = position;
        collider->_localRotation = rotation;
        btTransform world = ToBt(position, rotation);
        single->object->setWorldTransform(world);
        single->object->setInterpolationWorldTransform(world);
        _dynamics->updateSingleAabb(single->object);
        WakeAround(*single->object);
    }
}

void PhysicsScene::UpdateLayers() {
    std::vector<PhysicsObject*> changed;
    for (Collider* collider : _colliders) {
        int layer = collider->gameObject().layer() & 31;
        if (layer == collider->_layer) continue;
        collider->_layer = layer;
        collider->_acceptBits = AcceptBits(*collider);
        if (collider->_host && !collider->_host->filterDirty) {
            collider->_host->filterDirty = true;
            changed.push_back(collider->_host);
        }
    }
    for (PhysicsObject* object : changed) {
        object->filterDirty = false;
        UpdateFilterBits(*object);
        RefreshObject(*object);
    }
}

void PhysicsScene::SyncTransforms() {
    Flush();
    SyncPoses();
    Flush();
    UpdateLayers();
}

void PhysicsScene::PurgeDestroyed() {
    std::vector<Joint*> joints;
    for (Joint* joint : _joints) {
        if (joint->IsDestroyed()) joints.push_back(joint);
    }
    for (Joint* joint : joints)
        RemoveJoint(*joint);
    std::vector<Rigidbody*> bodies;
    for (Rigidbody* body : _bodies) {
        if (body->IsDestroyed()) bodies.push_back(body);
    }
    for (Rigidbody* body : bodies)
        RemoveBody(*body);
    std::vector<Collider*> colliders;
    for (Collider* collider : _colliders) {
        if (collider->IsDestroyed()) colliders.push_back(collider);
    }
    for (Collider* collider : colliders) {
        if (collider->_scene == this) RemoveCollider(*collider);
    }
}

// ---------------------------------------------------------------------------------
// The step

void PhysicsScene::ClampAngularVelocities() {
    for (Rigidbody* body : _bodies) {
        if (body->_isKinematic) continue;
        btRigidBody* rb = body->_rb.get();
        if (!rb->isActive()) continue;
        const btVector3& w = rb->getAngularVelocity();
        float limit = body->_maxAngularVelocity;
        float w2 = w.length2();
        if (w2 > limit * limit) rb->setAngularVelocity(w * (limit / std::sqrt(w2)));
    }
}

void PhysicsScene::FilterMixedManifolds() {
    if (_mixedCount <= 0) return;
    int count = _dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        auto* a = static_cast<PhysicsObject*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<PhysicsObject*>(manifold->getBody1()->getUserPointer());
        if (!a || !b || (!a->mixed && !b->mixed)) continue;
        for (int p = manifold->getNumContacts() - 1; p >= 0; --p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Collider* ca = a->ColliderAt(point.m_index0);
            Collider* cb = b->ColliderAt(point.m_index1);
            if (!ca || !cb || !CollidersMayTouch(*ca, *cb)) manifold->removeContactPoint(p);
        }
    }
}

void PhysicsScene::PreStep(float dt) {
    PurgeDestroyed();
    Flush();
    SyncPoses();
    Flush();
    UpdateLayers();
    UpdateJoints(dt);
    for (Rigidbody* body : _bodies) {
        btRigidBody* rb = body->_rb.get();
        if (body->_hasMovePosition || body->_hasMoveRotation) {
            btTransform pose = BodyPose(*body);
            Vector3 position = body->_hasMovePosition ? body->_movePosition : FromBt(pose.getOrigin());
            Quaternion rotation = body->_hasMoveRotation ? body->_moveRotation : FromBt(pose.getRotation());
            btTransform world = ToBt(position, rotation) * body->_object->massFrame;
            rb->setWorldTransform(world);
            if (!body->_isKinematic) {
                rb->setInterpolationWorldTransform(world);
                rb->activate(true);
                body->_prevPosition = body->_currPosition = position;
                body->_prevRotation = body->_currRotation = rotation;
            }
            _dynamics->updateSingleAabb(rb);
            PlaceFollowers(*body);
            if (body->_isKinematic) WakeJointed(*rb);
            body->_hasMovePosition = body->_hasMoveRotation = false;
            body->_writeBack = true;
        }
        if (body->_isKinematic) {
            btVector3 linear, angular;
            btTransformUtil::calculateVelocity(rb->getInterpolationWorldTransform(), rb->getWorldTransform(),
                                               dt, linear, angular);
            body->_preStepVelocity = FromBt(linear);
            body->_wasActive = false;
        } else {
            body->_preStepVelocity = FromBt(rb->getLinearVelocity());
            body->_wasActive = rb->isActive();
            if (body->_interpolate) {
                btTransform pose = BodyPose(*body);
                body->_prevPosition = FromBt(pose.getOrigin());
                body->_prevRotation = FromBt(pose.getRotation());
            }
        }
    }
}

void PhysicsScene::PostStep() {
    EnsureDepthOrder();
    std::vector<Rigidbody*>& written = _written;
    written.clear();
    for (Rigidbody* body : _depthOrder) {
        Transform& t = body->transform();
        bool write = body->_writeBack;
        if (!body->_isKinematic) write = write || body->_wasActive || t.changeVersion() != body->_seenVersion;
        body->_writeBack = false;
        if (!write) continue;
        btTransform pose = BodyPose(*body);
        Vector3 position = FromBt(pose.getOrigin());
        Quaternion rotation = FromBt(pose.getRotation()).Normalized();
        t.SetPositionAndRotation(position, rotation);
        body->_seenVersion = t.changeVersion();
        body->_currPosition = position;
        body->_currRotation = rotation;
        written.push_back(body);
    }
    for (Rigidbody* body : written) {
        RecordVersions(*body);
        PlaceFollowers(*body);
    }
}

void PhysicsScene::Step(float dt) {
    if (!(dt > 0.0f)) return;
    if (dt != _dampingStep) {
        _dampingStep = dt;
        for (Rigidbody* body : _bodies)
            ApplyBodySettings(*body);
    }
    PreStep(dt);
    _stepping = true;
    _dynamics->stepSimulation(dt, 0, dt);
    _stepping = false;
    ++_stepIndex;
    _lastStepTime = Time::timeAsDouble();
    _lastStepDt = dt;
    _stepped = true;
    PostStep();
    CollectContacts();
    DispatchEvents();
    CheckJointBreaks();
}

void PhysicsScene::Interpolate() {
    if (!_stepped || _interpolatedCount <= 0) return;
    double alpha = (Time::timeAsDouble() - _lastStepTime) / static_cast<double>(_lastStepDt);
    float t = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
    EnsureDepthOrder();
    std::vector<Rigidbody*> written;
    for (Rigidbody* body : _depthOrder) {
        if (body->_isKinematic) continue;
        Transform& transform = body->transform();
        if (body->_interpolate) {
            Vector3 position = Vector3::LerpUnclamped(body->_prevPosition, body->_currPosition, t);
            Quaternion rotation = Quaternion::SlerpUnclamped(body->_prevRotation, body->_currRotation, t);
            transform.SetPositionAndRotation(position, rotation);
        } else if (transform.changeVersion() != body->_seenVersion) {
            // Moved by an interpolated parent: keep its own simulated pose.
            btTransform pose = BodyPose(*body);
            transform.SetPositionAndRotation(FromBt(pose.getOrigin()),
                                             FromBt(pose.getRotation()).Normalized());
        } else {
            continue;
        }
        body->_seenVersion = transform.changeVersion();
        written.push_back(body);
    }
    for (Rigidbody* body : written)
        RecordVersions(*body);
}

// ---------------------------------------------------------------------------------
// Joints

void PhysicsScene::AddJoint(Joint& joint) {
    if (joint._scene) return;
    joint._scene = this;
    joint._registryIndex = static_cast<int>(_joints.size());
    _joints.push_back(&joint);
}

void PhysicsScene::RemoveJoint(Joint& joint) {
    if (joint._scene != this) return;
    DestroyJointConstraint(joint);
    RemoveFromRegistry(_joints, joint);
    joint._scene = nullptr;
}

void PhysicsScene::DestroyJointConstraint(Joint& joint) {
    if (!joint._constraint) return;
    _dynamics->removeConstraint(joint._constraint.get());
    joint._constraint.reset();
    for (Rigidbody* body : {joint._builtBody, joint._builtConnected}) {
        if (body && body->_scene == this && !body->_isKinematic) body->_rb->activate(true);
    }
    joint._builtBody = nullptr;
    joint._builtConnected = nullptr;
}

void PhysicsScene::DetachJointsOf(Rigidbody& body) {
    for (Joint* joint : _joints) {
        if (joint->_builtBody == &body || joint->_builtConnected == &body) DestroyJointConstraint(*joint);
    }
}

void PhysicsScene::BuildJoint(Joint& joint, Rigidbody& self, Rigidbody* other, float dt) {
    Transform& selfTransform = self.transform();
    btTransform selfPose = ToBt(selfTransform.position(), selfTransform.rotation());
    btTransform otherPose = other ? ToBt(other->transform().position(), other->transform().rotation())
                                  : btTransform::getIdentity();
    if (!joint._restKnown) {
        Vector3 scale = selfTransform.lossyScale();
        joint._frameBPosition = Vector3::Scale(joint._anchor, scale);
        joint._frameBRotation = FromBt(AxisBasis(joint._axis, joint._secondaryAxis));
        btTransform frameWorld = selfPose * ToBt(joint._frameBPosition, joint._frameBRotation);
        btTransform frameA = otherPose.inverse() * frameWorld;
        Vector3 otherScale = other ? other->transform().lossyScale() : Vector3::one;
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        if (joint._autoConfigure) {
            Vector3 local = FromBt(frameA.getOrigin());
            joint._connectedAnchor = Vector3(divide(local.x, otherScale.x), divide(local.y, otherScale.y),
                                             divide(local.z, otherScale.z));
        } else {
            frameA.setOrigin(ToBt(Vector3::Scale(joint._connectedAnchor, otherScale)));
        }
        joint._frameAPosition = FromBt(frameA.getOrigin());
        joint._frameARotation = FromBt(frameA.getRotation());
        joint._restKnown = true;
    }
    btTransform inB = self._object->massFrameInv * ToBt(joint._frameBPosition, joint._frameBRotation);
    btTransform inA = (other ? other->_object->massFrameInv : btTransform::getIdentity()) *
                      ToBt(joint._frameAPosition, joint._frameARotation);
    btRigidBody& rbA = other ? *other->_rb : btTypedConstraint::getFixedBody();
    joint._constraint = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, *self._rb, inA, inB, RO_XYZ);
    if (std::isfinite(joint._breakForce))
        joint._constraint->setBreakingImpulseThreshold(joint._breakForce * dt);
    joint.Configure(*joint._constraint);
    joint._configDirty = false;
    // Firm limits: chains of joints (ragdolls) would otherwise sag through them under load.
    for (int axis = 0; axis < 6; ++axis)
        joint._constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
    joint._constraint->setOverrideNumSolverIterations(20);
    _dynamics->addConstraint(joint._constraint.get(), !joint._enableCollision);
    joint._builtBody = &self;
    joint._builtConnected = other;
    joint._builtRevision = self._massRevision;
    joint._builtConnectedRevision = other ? other->_massRevision : 0;
    if (!self._isKinematic) self._rb->activate(true);
    if (other && !other->_isKinematic) other->_rb->activate(true);
}

void PhysicsScene::UpdateJoints(float dt) {
    for (Joint* joint : _joints) {
        Rigidbody* self = joint->_ownBody.get();
        if (!self || self->_scene != this) {
            self = joint->GetComponent<Rigidbody>();
            joint->_ownBody = self;
        }
        Rigidbody* other = joint->_connectedBody.get();
        bool ready = self && self->_scene == this && other != self && (!other || other->_scene == this);
        if (!ready) {
            DestroyJointConstraint(*joint);
            if (!self && !joint->_warned) {
                joint->_warned = true;
                Log::Warning(fmt::format("Joint on '{}' needs a Rigidbody on the same object",
                                         joint->gameObject().name()));
            }
            continue;
        }
        if (joint->_constraint && (joint->_builtBody != self || joint->_builtConnected != other))
            DestroyJointConstraint(*joint);
        if (joint->_framesDirty) {
            DestroyJointConstraint(*joint);
            joint->_restKnown = false;
        } else if (joint->_needsRebuild) {
            DestroyJointConstraint(*joint);
        }
        joint->_framesDirty = false;
        joint->_needsRebuild = false;
        if (!joint->_constraint) {
            BuildJoint(*joint, *self, other, dt);
        } else if (joint->_builtRevision != self->_massRevision ||
                   (other && joint->_builtConnectedRevision != other->_massRevision)) {
            btTransform inB =
                self->_object->massFrameInv * ToBt(joint->_frameBPosition, joint->_frameBRotation);
            btTransform inA = (other ? other->_object->massFrameInv : btTransform::getIdentity()) *
                              ToBt(joint->_frameAPosition, joint->_frameARotation);
            joint->_constraint->setFrames(inA, inB);
            joint->_builtRevision = self->_massRevision;
            joint->_builtConnectedRevision = other ? other->_massRevision : 0;
        }
        if (joint->_configDirty) {
            joint->Configure(*joint->_constraint);
            joint->_configDirty = false;
            if (std::isfinite(joint->_breakForce)) {
                joint->_constraint->setBreakingImpulseThreshold(joint->_breakForce * dt);
            } else {
                joint->_constraint->setBreakingImpulseThreshold(SIMD_INFINITY);
            }
            if (!self->_isKinematic) self->_rb->activate(true);
            if (other && !other->_isKinematic) other->_rb->activate(true);
        }
        joint->UpdateDrives(*joint->_constraint);
    }
}

void PhysicsScene::CheckJointBreaks() {
    std::vector<Joint*> broken;
    for (Joint* joint : _joints) {
        if (joint->_constraint && !joint->_constraint->isEnabled()) broken.push_back(joint);
    }
    for (Joint* joint : broken) {
        DestroyJointConstraint(*joint);
        Object::Destroy(joint);
    }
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
