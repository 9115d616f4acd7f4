#pragma once

// The physics world behind PhysicsWorld: Bullet objects, registration of bodies,
// colliders and joints, the step, contacts and queries. Internal to engine/physics.

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeGeometry.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// One entry of the broadphase: a body with its compound of solid colliders, or a single
// collider with its own collision object (static geometry, a trigger, a mesh; such an
// object follows its body when it has one).
struct PhysicsObject {
    enum class Kind : uint8_t { Body, Single };
    Kind kind = Kind::Single;
    // Body: the owner. Single: the body it follows (none = static).
    Rigidbody* body = nullptr;
    btCollisionObject* object = nullptr;
    std::unique_ptr<btCollisionObject> ownedObject;
    std::unique_ptr<btCompoundShape> compound;
    // Body: compound children by child index (null = removed, until the next rebuild).
    // Single: its one collider.
    std::vector<Collider*> colliders;
    // Body only: single-object colliders that follow this body.
    std::vector<Collider*> followers;
    // Shapes the compound may still point at until it is rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    uint32_t layerBits = 0;
    uint32_t acceptBits = 0;
    bool mixed = false;   // children differ in layer or in their overrides
    bool solid = false;   // has at least one collider that can collide
    bool trigger = false; // Single: a trigger
    bool dirty = true;    // Body: compound must be rebuilt
    bool direct = false;  // Body: its one collider's shape stands in for the compound
    bool filterDirty = false;
    // Whether a component on any of its colliders' objects or its body's object can hear
    // about contacts, as of the component epoch it was worked out for.
    bool listens = true;
    uint64_t listenEpoch = 0;
    // Body: the simulated frame (centre of mass, principal axes) in the body's transform
    // space, and its inverse.
    btTransform massFrame = btTransform::getIdentity();
    btTransform massFrameInv = btTransform::getIdentity();
    // Body: how long it has moved at most a little faster than its sleep speeds.
    float nearRest = 0.0f;

    Collider* ColliderAt(int index) const {
        if (kind == Kind::Single || (index < 0 && colliders.size() == 1))
            return colliders.empty() ? nullptr : colliders[0];
        if (index < 0 || index >= static_cast<int>(colliders.size())) return nullptr;
        return colliders[static_cast<size_t>(index)];
    }
    bool isDynamicBody() const;
};

class SceneDynamicsWorld;
class SceneFilter;

// Project-wide physics settings (reset when a world shuts down).
struct PhysicsSettings {
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    bool queriesHitBackfaces = false;
    bool autoSyncTransforms = false;
    uint32_t collisionMask[32];
    uint32_t matrixRevision = 1;
    PhysicsSettings() {
        for (uint32_t& mask : collisionMask)
            mask = 0xFFFFFFFFu;
    }
};
PhysicsSettings& GetPhysicsSettings();

class PhysicsScene {
public:
    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    World& world() { return _world; }
    btDiscreteDynamicsWorld& dynamics();

    // Registration (components call these from OnEnable/OnDisable and their setters).
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void ColliderShapeChanged(Collider& collider);
    void ColliderReattach(Collider& collider);
    void ColliderFilterChanged(Collider& collider);
    void BodyMassChanged(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    void BodyKinematicChanged(Rigidbody& body);
    void BodyParentChanged(Rigidbody& body);
    void TeleportBody(Rigidbody& body, const Vector3& position, const Quaternion& rotation);
    void BodyInterpolationChanged(Rigidbody& body);
    // Game code moved, woke or pushed the body (or moved one of its colliders): the next
    // step looks at it.
    void TouchBody(Rigidbody& body);
    // A watched collider's transform moved.
    void ColliderMoved(Collider& collider);
    // Destroy was called on a physics component: it leaves the simulation before the
    // next step, without waiting for its teardown.
    void ComponentDoomed(Rigidbody& body);
    void ComponentDoomed(Collider& collider);
    void ComponentDoomed(Joint& joint);
    // The solver moved this Bullet body in the current step.
    void NoteSolved(btCollisionObject& object);
    void GravityChanged();

    // The frame.
    void Step(float dt);
    void Interpolate();
    void Shutdown() { _shuttingDown = true; }
    bool isStepping() const { return _stepping; }
    bool shuttingDown() const { return _shuttingDown; }
    // Structural changes (new colliders, rebuilt compounds, filters) now.
    void Flush();
    // Transforms moved by game code into the simulation now.
    void SyncTransforms();

    // Body frames.
    btTransform MassFrame(const Rigidbody& body) const;
    btTransform BodyPose(const Rigidbody& body) const;

    // Queries (main thread, never during the step).
    bool BeginQuery(bool sync);
    struct HitSink {
        virtual ~HitSink() = default;
        // Return false to stop the query.
        virtual bool Add(Collider& collider, float distance, const btVector3& point, const btVector3& normal,
                         int triangle) = 0;
        // Current farthest distance worth reporting.
        virtual float limit() const = 0;
    };
    void RayQuery(const btVector3& origin, const btVector3& direction, float maxDistance, uint32_t layerMask,
                  bool hitTriggers, bool hitBackfaces, HitSink& sink);
    void SphereSweepQuery(const btVector3& origin, float radius, const btVector3& direction,
                          float maxDistance, uint32_t layerMask, bool hitTriggers, HitSink& sink);
    // Calls `visit(collider, entry)` for each collider overlapping the sphere, with the
    // broadphase entry it was found in, until it returns false.
    template <class Visit>
    void OverlapSphereQuery(const btVector3& center, float radius, uint32_t layerMask, bool hitTriggers,
                            Visit&& visit);
    // The body a collider found in `entry` belongs to (its attachedRigidbody()) and that
    // body's position (zero without one). A body's own entry holds both at hand.
    static Rigidbody* HitBody(const Collider& collider, const PhysicsObject& entry, Vector3& position) {
        if (collider._host == &entry && entry.kind == PhysicsObject::Kind::Body) {
            position = FromBt(entry.object->getWorldTransform() * entry.massFrameInv.getOrigin());
            return entry.body;
        }
        Rigidbody* body = collider.attachedRigidbody();
        position = body ? body->position() : Vector3::zero;
        return body;
    }
    void OverlapBoxQuery(const btVector3& center, const btVector3& halfExtents, const btQuaternion& rotation,
                         uint32_t layerMask, bool hitTriggers, std::vector<Collider*>& out, size_t maxCount);
    static bool Accepts(const Collider& collider, uint32_t layerMask, bool hitTriggers);

    // Debug view.
    void DrawDebug(IPhysicsDebugDraw& drawer, int flags);

    // Counters.
    int bodyCount() const { return static_cast<int>(_bodies.size()); }
    int colliderCount() const { return static_cast<int>(_colliders.size()); }
    int contactPairCount() const { return static_cast<int>(_pairs.size()); }
    int stepCount() const { return static_cast<int>(_stepIndex); }
    // Bodies the last step moved (the awake ones).
    int awakeBodyCount() const { return static_cast<int>(_solved.size()); }

    // Used by the Bullet hooks.
    void FilterMixedManifolds();
    void ClampAngularVelocities(float timeStep);
    // Caps a jointed body's spin at its max angular velocity before the solver runs.
    void CapJointedSpin(btRigidBody& rb);
    void SaveKinematicStates(float timeStep);
    void SolveIslands(btContactSolverInfo& info);
    static bool CollidersMayTouch(const Collider& a, const Collider& b);
    static bool ObjectsMayTouch(const PhysicsObject& a, const PhysicsObject& b);

    // Shape pose of a registered collider in the simulation.
    btTransform ShapeWorldPose(const Collider& collider) const;
    // Geometry of a collider as the simulation has it (registered) or as its transform
    // places it now.
    ShapeGeom PhysicsGeom(const Collider& collider) const;
    // The same for the collider at `index` of a broadphase entry, from the entry's own
    // pose and child frames (no pose arithmetic beyond one product).
    ShapeGeom QueryGeom(const PhysicsObject& entry, size_t index, const Collider& collider) const;
    static ShapeGeom TransformGeom(const Collider& collider);
    static void FillDims(const Collider& collider, const Vector3& scale, ShapeGeom& geom);
    static void ShapePoseFromTransform(const Collider& collider, Vector3& position, Quaternion& rotation);
    static Rigidbody* FindBody(const Collider& collider);
    static Rigidbody* AttachedBody(const Collider& collider);
    static uint32_t AcceptBits(const Collider& collider);

private:
    struct PairKey {
        uint64_t a, b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairKeyHash {
        size_t operator()(const PairKey& k) const {
            uint64_t h = k.a * 0x9E3779B97F4A7C15ull;
            h ^= k.b + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    struct PairInfo {
        Collider* a = nullptr; // lower instance id
        Collider* b = nullptr;
        uint64_t generation = 0;
        uint32_t step = 0;
        bool trigger = false;
        bool isNew = true;
        Vector3 impulseOnA;
        std::vector<ContactPoint> points; // as a sees them
    };
    enum class EventType : uint8_t { Enter, Stay, Exit };
    // Colliders stay in memory until the end of the frame even when destroyed during the
    // dispatch, so events hold plain pointers and test IsDestroyed.
    struct ContactEvent {
        EventType type;
        bool trigger;
        Collider* a;
        Collider* b;
        PairKey key;
        uint64_t generation;
    };

    // Structure.
    void Attach(Collider& collider);
    void Detach(Collider& collider);
    void MarkBodyDirty(Rigidbody& body);
    void RebuildBody(PhysicsObject& object);
    void UpdateBodyChildren(PhysicsObject& object);
    void CreateSingle(Collider& collider, Rigidbody* body);
    void DestroySingle(Collider& collider);
    bool EnsureShape(Collider& collider, const Vector3& scale, PhysicsObject* retireInto);
    void UpdateFilterBits(PhysicsObject& object);
    void RefreshObject(PhysicsObject& object);
    void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
    void WakeAround(btCollisionObject& object);
    void ComputeMassProperties(Rigidbody& body, PhysicsObject& object);
    void ApplyBodySettings(Rigidbody& body);
    void ApplyMassProps(Rigidbody& body);
    void ApplyRestSettings(Rigidbody& body);
    static constexpr float kJointedRollingFriction = 0.1f;
    void PlaceFollowers(Rigidbody& body);
    void WakeJointed(btRigidBody& body);
    void PurgeDestroyed();
    void EnsureDepthOrder();
    void RecordVersions(Rigidbody& body);
    void SyncPoses();
    void SyncBody(Rigidbody& body);
    void SyncStatic(Collider& collider);
    void PrepareBody(Rigidbody& body, float dt);
    void WriteBack(Rigidbody& body);
    void RestoreMovedByParents(size_t from);
    void ForgetBody(Rigidbody& body);
    void UpdateLayers();
    // Gives each collider's object its new filter, once per object, refreshing its pairs
    // (which wakes what lies on it).
    void RefreshFilters(const std::vector<Collider*>& colliders);
    bool ClipRay(const btVector3& origin, const btVector3& direction, float radius, float& maxDistance) const;

    // Joints.
    void UpdateJoints(float dt);
    void BuildJoint(Joint& joint, Rigidbody& self, Rigidbody* other, float dt);
    void DestroyJointConstraint(Joint& joint);
    void CheckJointBreaks();
    void DetachJointsOf(Rigidbody& body);

    // Step phases.
    void PreStep(float dt);
    void PostStep();
    void CollectContacts();
    void DispatchEvents();
    void EndPairsOf(Collider& collider);
    bool PairAlive(const ContactEvent& event) const;
    void Deliver(const ContactEvent& event);
    void SendTrigger(EventType type, Collider& receiver, Collider& other);
    void SendCollision(const ContactEvent& event, Collider& receiver, Collider& other, bool receiverIsA);
    template <class Fn>
    void ForReceivers(Collider& receiver, Fn&& fn);
    // Whether the collider's object or its body's object has components other than
    // physics ones (only those can care about contacts).
    static bool HasListeners(Collider& receiver);
    static bool ObjectHasListeners(PhysicsObject& object);
    PairKey KeyOf(const Collider& a, const Collider& b) const;
    template <class T>
    static void RemoveFromRegistry(std::vector<T*>& list, T& item);

    World& _world;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<SceneDynamicsWorld> _dynamics;
    std::unique_ptr<SceneFilter> _filter;
    std::thread::id _mainThread;

    std::vector<Rigidbody*> _bodies;
    std::vector<Collider*> _colliders;
    std::vector<Collider*> _pending;
    std::vector<Joint*> _joints;
    std::vector<Rigidbody*> _dirtyBodies;
    std::vector<Rigidbody*> _depthOrder;
    bool _depthDirty = true;
    int _mixedCount = 0;
    std::vector<btTypedConstraint*> _sortedConstraints;
    // Per-step work visits these lists, not every body: what the solver moved in the last
    // step and the one before (a body that fell asleep gets one more look), what game
    // code touched since the last step, the kinematic and the interpolated bodies.
    std::vector<Rigidbody*> _solved;
    std::vector<Rigidbody*> _solvedBefore;
    std::vector<Rigidbody*> _touched;
    std::vector<Rigidbody*> _kinematic;
    std::vector<Rigidbody*> _interpolated;
    std::vector<Rigidbody*> _visit;
    std::vector<Rigidbody*> _deeper;
    std::vector<Collider*> _movedStatics;
    std::vector<Rigidbody*> _doomedBodies;
    std::vector<Collider*> _doomedColliders;
    std::vector<Joint*> _doomedJoints;
    uint32_t _visitStamp = 0;
    uint32_t _solvingStep = 0;
    uint32_t _layerRevision = 0;
    bool _layersSeen = false;
    uint32_t _matrixRevision = 0;
    float _dampingStep = 0.02f;

    std::unordered_map<PairKey, PairInfo, PairKeyHash> _pairs;
    std::vector<ContactEvent> _events;
    std::vector<ContactEvent> _stays;
    std::vector<ContactEvent> _exits;
    std::vector<Rigidbody*> _written;
    std::deque<Collision> _scratch;
    size_t _collisionDepth = 0;
    uint64_t _nextGeneration = 1;
    uint32_t _stepIndex = 0;
    double _lastStepTime = 0;
    float _lastStepDt = 0.02f;
    bool _stepped = false;
    bool _stepping = false;
    bool _shuttingDown = false;

    friend class Rigidbody;
};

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

namespace detail {

// Asks for the cache lines of [object, object + bytes) ahead of their use.
inline void PrefetchBytes(const void* object, size_t bytes) {
    const char* p = static_cast<const char*>(object);
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(p + offset);
}

// Whether the sphere reaches the box (touching counts).
inline bool SphereTouchesBox(const btVector3& center, float radius, const btDbvtVolume& box) {
    btVector3 clamped = center;
    clamped.setMax(box.Mins());
    clamped.setMin(box.Maxs());
    return (clamped - center).length2() <= radius * radius;
}

// Visits the leaves of `root` whose volume meets `box`, in the order Bullet's own tree
// query gives them, until `leaf` returns false (then false). The stack lives on the
// call's frame; a subtree deeper than it has room for is walked by a nested call.
template <class Leaf>
bool WalkTree(const btDbvtNode* root, const btDbvtVolume& box, Leaf& leaf) {
    if (!root) return true;
    constexpr int kStack = 64;
    const btDbvtNode* stack[kStack];
    int top = 0;
    stack[top++] = root;
    while (top > 0) {
        const btDbvtNode* node = stack[--top];
        if (!Intersect(node->volume, box)) continue;
        if (node->isleaf()) {
            if (!leaf(*node)) return false;
        } else if (top + 2 > kStack) {
            if (!WalkTree(node, box, leaf)) return false;
        } else {
            stack[top++] = node->childs[0];
            stack[top++] = node->childs[1];
        }
    }
    return true;
}

} // namespace detail

template <class Visit>
void PhysicsScene::OverlapSphereQuery(const btVector3& center, float radius, uint32_t layerMask,
                                      bool hitTriggers, Visit&& visit) {
    // Leaves are gathered a batch at a time and their objects, entries and colliders
    // asked for in passes before any is looked at: each hit is a chain of objects in
    // different allocations, and walking those chains one by one waits on memory at
    // every link.
    constexpr int kBatch = 32;
    // A collider's shape fields end its object; the largest of the primitive shapes.
    constexpr size_t kColliderBytes =
        std::max({sizeof(BoxCollider), sizeof(SphereCollider), sizeof(CapsuleCollider)});
    struct Batch {
        const btCollisionObject* objects[kBatch];
        const PhysicsObject* entries[kBatch];
        int count = 0;
    };
    Batch batch;
    bool stopped = false;
    auto flush = [&] {
        const int count = batch.count;
        batch.count = 0;
        for (int i = 0; i < count; ++i) {
            const btCollisionObject* object = batch.objects[i];
            const auto* entry = static_cast<const PhysicsObject*>(object->getUserPointer());
            batch.entries[i] = entry;
            if (entry) detail::PrefetchBytes(entry, sizeof(PhysicsObject));
        }
        for (int i = 0; i < count; ++i) {
            const PhysicsObject* entry = batch.entries[i];
            if (!entry) continue;
            for (Collider* collider : entry->colliders)
                if (collider) detail::PrefetchBytes(collider, kColliderBytes);
        }
        for (int i = 0; i < count && !stopped; ++i) {
            const PhysicsObject* entry = batch.entries[i];
            if (!entry) continue;
            for (size_t k = 0; k < entry->colliders.size(); ++k) {
                Collider* collider = entry->colliders[k];
                if (!collider || !Accepts(*collider, layerMask, hitTriggers)) continue;
                if (!SphereOverlapsShape(QueryGeom(*entry, k, *collider), center, radius)) continue;
                if (!visit(*collider, *entry)) {
                    stopped = true;
                    break;
                }
            }
        }
    };
    auto leaf = [&](const btDbvtNode& node) {
        // A leaf's volume holds its shape, so a sphere that misses the volume misses it.
        if (!detail::SphereTouchesBox(center, radius, node.volume)) return true;
        const auto* proxy = static_cast<const btBroadphaseProxy*>(node.data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        detail::PrefetchBytes(object, sizeof(btCollisionObject));
        batch.objects[batch.count++] = object;
        if (batch.count == kBatch) flush();
        return !stopped;
    };
    const btVector3 extent(radius, radius, radius);
    const btDbvtVolume box = btDbvtVolume::FromMM(center - extent, center + extent);
    for (const btDbvt& tree : _broadphase->m_sets) {
        if (!detail::WalkTree(tree.m_root, box, leaf)) return;
    }
    flush();
}

// Narrowphase only for pairs whose bounds overlap (the dispatcher's near callback).
void SkipSeparatedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                        const btDispatcherInfo& info);

// Bullet's hooks: contact filtering per child collider before the solver, and the
// angular speed cap before poses are integrated.
class SceneDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    SceneDynamicsWorld(PhysicsScene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _scene(scene) {}

    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override { _scene.SolveIslands(info); }
    btConstraintSolver& solver() { return *m_constraintSolver; }
    btAlignedObjectArray<btTypedConstraint*>& constraints() { return m_constraints; }

protected:
    // Bullet damps and predicts every body, also the sleeping ones (whose velocities are
    // zero, so it changes nothing for them): with many bodies at rest that is most of a
    // step's cost.
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            _scene.CapJointedSpin(*body);
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    void updateActivationState(btScalar timeStep) override;

    // Bullet looks at every object in the world for the kinematic ones.
    void saveKinematicState(btScalar timeStep) override { _scene.SaveKinematicStates(timeStep); }

    // Bullet sets the bounds of every awake object again before each step; the layer keeps
    // those of the kinematic ones itself.
    void updateAabbs() override;

    // Bullet visits every body for its motion state; the layer gives none (it reads poses
    // itself after the step).
    void synchronizeMotionStates() override {}

    void integrateTransforms(btScalar timeStep) override {
        _scene.ClampAngularVelocities(timeStep);
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    struct Heap {
        float energy = 0.0f;
        float mass = 0.0f;
        bool jointed = false;
        bool allNear = true;
    };
    void RestHeaps();

    PhysicsScene& _scene;
    std::vector<Heap> _heaps;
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

} // namespace engine
