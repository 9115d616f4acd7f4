#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------
// What a step looks at: awake, touched and doomed bodies, islands of touching bodies

namespace {

// The solver's largest squared change of a contact's speed (m²/s²) in one iteration below
// which a batch of contacts counts as solved.
constexpr float kContactResidual = 1e-6f;

int IslandOf(const btTypedConstraint* constraint) {
    const int a = constraint->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : constraint->getRigidBodyB().getIslandTag();
}

// One batch of islands for the solver: their bodies, the manifolds that hold contacts and
// their joints.
struct SolverBatch {
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> joints;
};

// Hands the solver the awake islands in batches, with only the manifolds that hold
// contacts: a manifold without points may join bodies of two islands, and the solver
// would then take the other island's body in twice (gravity included). Islands with
// joints and islands of contacts alone go in separate batches: contacts alone stop once
// they are solved, which a batch with joints would not let them do.
struct IslandSolver final : btSimulationIslandManager::IslandCallback {
    PhysicsScene* scene = nullptr;
    btConstraintSolver* solver = nullptr;
    btContactSolverInfo* info = nullptr;
    btIDebugDraw* draw = nullptr;
    btDispatcher* dispatcher = nullptr;
    btTypedConstraint** constraints = nullptr;
    int constraintCount = 0;
    SolverBatch contacts;
    SolverBatch jointed;

    void processIsland(btCollisionObject** islandBodies, int bodyCount,
                       btPersistentManifold** islandManifolds, int manifoldCount, int islandId) override {
        btTypedConstraint** end = constraints + constraintCount;
        btTypedConstraint** first = std::lower_bound(
            constraints, end, islandId, [](const btTypedConstraint* c, int id) { return IslandOf(c) < id; });
        const bool hasJoints = first != end && IslandOf(*first) == islandId;
        SolverBatch& batch = hasJoints ? jointed : contacts;
        for (int i = 0; i < bodyCount; ++i) {
            batch.bodies.push_back(islandBodies[i]);
            scene->NoteSolved(*islandBodies[i]);
        }
        for (int i = 0; i < manifoldCount; ++i) {
            if (islandManifolds[i]->getNumContacts() > 0) batch.manifolds.push_back(islandManifolds[i]);
        }
        for (btTypedConstraint** c = first; c != end && IslandOf(*c) == islandId; ++c)
            batch.joints.push_back(*c);
        if (batch.manifolds.size() + batch.joints.size() > info->m_minimumSolverBatchSize) Flush(batch);
    }

    void Flush() {
        Flush(contacts);
        Flush(jointed);
    }

    void Flush(SolverBatch& batch) {
        if (batch.bodies.size() == 0) return;
        // Contacts alone (crates on the ground, a heap of props) settle within a few
        // iterations, warm-started from the last step: the solver stops once no contact's
        // speed changes by more than 1 mm/s in an iteration. They start from the whole of
        // the last step's impulses: a resting crate's contacts then hold it from the first
        // iteration, where a share of them would leave the rest to be found again in every
        // step. Batches with joints run all their iterations, as their limits need.
        btContactSolverInfo contactsOnly;
        const btContactSolverInfo* used = info;
        if (batch.joints.size() == 0) {
            contactsOnly = *info;
            contactsOnly.m_leastSquaresResidualThreshold = kContactResidual;
            contactsOnly.m_warmstartingFactor = 1.0f;
            used = &contactsOnly;
        }
        solver->solveGroup(&batch.bodies[0], batch.bodies.size(),
                           batch.manifolds.size() ? &batch.manifolds[0] : nullptr, batch.manifolds.size(),
                           batch.joints.size() ? &batch.joints[0] : nullptr, batch.joints.size(), *used, draw,
                           dispatcher);
        batch.bodies.resize(0);
        batch.manifolds.resize(0);
        batch.joints.resize(0);
    }
};

// Bullet's island pass sorts every object and every manifold of the world by island each
// step, the sleeping ones too: with many bodies at rest that is most of a step's cost. The
// same rules in linear passes, with only the islands that are awake gathered and solved:
// an island with an awake body wakes whole, one of only resting bodies falls asleep whole,
// a moving kinematic body wakes what it touches, and the islands go to the solver in the
// order of their ids (joints are looked up by island in that order).
void ProcessAwakeIslands(btCollisionWorld& world, btDispatcher& dispatcher, btUnionFind& unions,
                         btSimulationIslandManager::IslandCallback& callback) {
    struct Scratch {
        std::vector<uint8_t> awake; // per island id
        std::vector<int> slot;      // per island id: its place among those solved
        std::vector<int> islands;   // the ids solved, ascending
        std::vector<int> members;   // elements of awake islands
        std::vector<int> wokeAt;    // per island id: the manifold a kinematic body woke it at
        std::vector<int> bodyStart, manifoldStart;
        std::vector<btCollisionObject*> bodies;
        std::vector<btPersistentManifold*> found, manifolds;
    };
    static thread_local Scratch s;
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    const int count = unions.getNumElements();
    auto object = [&](int element) { return objects[unions.getElement(element).m_sz]; };
    s.awake.assign(static_cast<size_t>(count), 0);
    for (int e = 0; e < count; ++e) {
        const btCollisionObject* body = object(e);
        const int state = body->getActivationState();
        if (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION) s.awake[body->getIslandTag()] = 1;
    }
    s.members.clear();
    for (int e = 0; e < count; ++e) {
        btCollisionObject* body = object(e);
        const int state = body->getActivationState();
        if (s.awake[body->getIslandTag()]) {
            s.members.push_back(e);
            if (state == ISLAND_SLEEPING) {
                body->setActivationState(WANTS_DEACTIVATION);
                body->setDeactivationTime(0.0f);
            }
        } else if (state != ISLAND_SLEEPING) {
            body->setActivationState(ISLAND_SLEEPING);
        }
    }
    // A kinematic body woke a body of an island at rest: the island is solved this step
    // (the rest of it wakes in the next), with the manifolds seen since and, from a second
    // look, those seen before that touch an awake body.
    bool kinematicWoke = false;
    auto wake = [&](const btCollisionObject* body, int at) {
        body->activate();
        const int island = body->getIslandTag();
        if (island >= 0 && !s.awake[island] && body->isActive()) {
            if (!kinematicWoke) s.wokeAt.assign(static_cast<size_t>(count), 0);
            s.awake[island] = 2;
            s.wokeAt[static_cast<size_t>(island)] = at;
            kinematicWoke = true;
        }
    };
    auto islandOf = [](const btPersistentManifold* manifold) {
        const int a = manifold->getBody0()->getIslandTag();
        return a >= 0 ? a : manifold->getBody1()->getIslandTag();
    };
    s.found.clear();
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        const bool aAsleep = a->getActivationState() == ISLAND_SLEEPING;
        if (aAsleep && b->getActivationState() == ISLAND_SLEEPING) continue;
        const int island = islandOf(manifold);
        const bool kinematic = a->isKinematicObject() || b->isKinematicObject();
        // A sleeping body on the ground (which never sleeps) ends here.
        if (island < 0 || (!s.awake[island] && !kinematic)) continue;
        if (a->isKinematicObject() && !aAsleep && a->hasContactResponse()) wake(b, i);
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
            wake(a, i);
        if (s.awake[island] && dispatcher.needsResponse(a, b)) s.found.push_back(manifold);
    }
    if (kinematicWoke) {
        for (int i = 0; i < manifoldCount; ++i) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const int island = islandOf(manifold);
            if (island < 0 || s.awake[island] != 2 || i >= s.wokeAt[static_cast<size_t>(island)]) continue;
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING)
                continue;
            if (dispatcher.needsResponse(a, b)) s.found.push_back(manifold);
        }
        for (int e = 0; e < count; ++e) {
            if (s.awake[object(e)->getIslandTag()] == 2) s.members.push_back(e);
        }
    }
    s.islands.clear();
    s.slot.assign(static_cast<size_t>(count), -1);
    for (int island = 0; island < count; ++island) {
        if (!s.awake[island]) continue;
        s.slot[island] = static_cast<int>(s.islands.size());
        s.islands.push_back(island);
    }
    const size_t solved = s.islands.size();
    if (solved == 0) return;
    // Members and manifolds by island: counted, then placed.
    s.bodyStart.assign(solved + 1, 0);
    s.manifoldStart.assign(solved + 1, 0);
    for (int e : s.members)
        ++s.bodyStart[static_cast<size_t>(s.slot[object(e)->getIslandTag()]) + 1];
    for (const btPersistentManifold* manifold : s.found) {
        const int slot = s.slot[islandOf(manifold)];
        if (slot >= 0) ++s.manifoldStart[static_cast<size_t>(slot) + 1];
    }
    for (size_t i = 0; i < solved; ++i) {
        s.bodyStart[i + 1] += s.bodyStart[i];
        s.manifoldStart[i + 1] += s.manifoldStart[i];
    }
    s.bodies.resize(s.members.size());
    s.manifolds.resize(static_cast<size_t>(s.manifoldStart[solved]));
    {
        std::vector<int>& next = s.slot; // reused: each island's next free place
        for (size_t i = 0; i < solved; ++i)
            next[static_cast<size_t>(s.islands[i])] = s.bodyStart[i];
        for (int e : s.members) {
            btCollisionObject* body = object(e);
            s.bodies[static_cast<size_t>(next[body->getIslandTag()]++)] = body;
        }
        for (size_t i = 0; i < solved; ++i)
            next[static_cast<size_t>(s.islands[i])] = s.manifoldStart[i];
        for (btPersistentManifold* manifold : s.found) {
            const int island = islandOf(manifold);
            if (s.awake[island]) s.manifolds[static_cast<size_t>(next[island]++)] = manifold;
        }
    }
    for (size_t i = 0; i < solved; ++i) {
        btCollisionObject** first = s.bodies.data() + s.bodyStart[i];
        const int bodyCount = s.bodyStart[i + 1] - s.bodyStart[i];
        bool active = false;
        for (int b = 0; b < bodyCount && !active; ++b)
            active = first[b]->isActive();
        if (!active) continue;
        const int manifoldCount = s.manifoldStart[i + 1] - s.manifoldStart[i];
        callback.processIsland(first, bodyCount,
                               manifoldCount ? s.manifolds.data() + s.manifoldStart[i] : nullptr,
                               manifoldCount, s.islands[i]);
    }
}

} // namespace

// Bodies share an island (and sleep and wake together) when they touch or are jointed:
// broadphase pairs alone would join bodies that merely lie near each other, and a pile
// or a row of crates whose boxes overlap would then rest only all at once. A body that
// comes to touch a sleeping island joins it and wakes it in the same step, since the
// contact is found before islands are made.
void SceneDynamicsWorld::calculateSimulationIslands() {
    BT_PROFILE("calculateSimulationIslands");
    // Contacts between children of different layers go before islands are made of them.
    _scene.FilterMixedManifolds();
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    int index = 0;
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(1.0f);
    }
    islands.initUnionFind(index);
    btUnionFind& unions = islands.getUnionFind();
    auto unite = [&](const btCollisionObject* a, const btCollisionObject* b) {
        if (a->mergesSimulationIslands() && b->mergesSimulationIslands())
            unions.unite(a->getIslandTag(), b->getIslandTag());
    };
    const int manifolds = m_dispatcher1->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = m_dispatcher1->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;
        unite(manifold->getBody0(), manifold->getBody1());
        // A kinematic body keeps what it touches awake (Bullet wakes it every step): what
        // it pushes is not a resting heap.
        for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()}) {
            if (!object->isKinematicObject()) continue;
            const btCollisionObject* other =
                object == manifold->getBody0() ? manifold->getBody1() : manifold->getBody0();
            if (auto* entry = static_cast<PhysicsObject*>(other->getUserPointer())) entry->nearRest = 0.0f;
        }
    }
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        btPersistentManifold* manifold = m_predictiveManifolds[i];
        if (manifold->getNumContacts() > 0) unite(manifold->getBody0(), manifold->getBody1());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        btTypedConstraint* constraint = m_constraints[i];
        if (!constraint->isEnabled()) continue;
        const btRigidBody& a = constraint->getRigidBodyA();
        const btRigidBody& b = constraint->getRigidBodyB();
        if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
            unions.unite(a.getIslandTag(), b.getIslandTag());
    }
    islands.storeIslandActivationState(this);
    RestHeaps();
}

namespace {

// How much faster than its sleep speeds a body of a resting heap may still move, and the
// heap's mass-weighted share of its sleep speeds (squared and summed, see RestShare)
// below which it rests.
constexpr float kHeapNearFactor = 3.0f;
constexpr float kHeapShare = 1.0f;
// The rest time of an awake body that moved too fast to count as resting (see
// updateActivationState).
constexpr float kRestlessMark = 1e-6f;

// A body's motion as a share of its sleep speeds, squared and summed: the linear speed
// against its threshold, and the spin's energy against that of spinning at the angular
// threshold about its heaviest axis. A thin bone spinning about its long axis (a forearm
// rattling between its twist limits) moves little and carries little energy.
float RestShare(const btRigidBody& body) {
    const float linear = std::max(body.getLinearSleepingThreshold(), 1e-4f);
    const float angular = std::max(body.getAngularSleepingThreshold(), 1e-4f);
    const btVector3 inertia = body.getLocalInertia();
    const float heaviest = std::max({inertia.x(), inertia.y(), inertia.z()});
    const btVector3 spin = body.getAngularVelocity() * body.getWorldTransform().getBasis();
    const float spinEnergy = heaviest > 0.0f ? (spin * spin).dot(inertia) / heaviest : spin.length2();
    return body.getLinearVelocity().length2() / (linear * linear) + spinEnergy / (angular * angular);
}
} // namespace

// A heap of ragdolls (an island with bodies on joints) keeps trading small motions
// between its many links: there is nearly always some bone just above its sleep speeds,
// and by Bullet's rule, where every body must have rested for the whole rest time at
// once, the heap stays awake for seconds after it has come to look still. Such an island
// also sleeps when every body in it has moved at most a little faster than its sleep
// speeds for the rest time and the island as a whole (mass-weighted) is below them.
void SceneDynamicsWorld::RestHeaps() {
    const float dt = m_fixedTimeStep > 0.0f ? m_fixedTimeStep : 1.0f / 60.0f;
    const int count = getSimulationIslandManager()->getUnionFind().getNumElements();
    if (count <= 0) return;
    _heaps.assign(static_cast<size_t>(count), Heap{});
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const int state = body->getActivationState();
        if (state == ISLAND_SLEEPING) continue;
        const int tag = body->getIslandTag();
        if (tag < 0 || tag >= count || body->isStaticOrKinematicObject()) continue;
        Heap& heap = _heaps[static_cast<size_t>(tag)];
        auto* entry = static_cast<PhysicsObject*>(body->getUserPointer());
        if (body->getInvMass() <= 0.0f) continue;
        // Woken since the last step: its count starts again.
        if (entry && body->getDeactivationTime() == 0.0f) entry->nearRest = 0.0f;
        const float share = RestShare(*body);
        const float rate = body->getNumConstraintRefs() > 0 ? 2.0f : 1.0f;
        float nearTime = 0.0f;
        if (entry) {
            const bool near = share < 2.0f * kHeapNearFactor * kHeapNearFactor;
            entry->nearRest = near ? entry->nearRest + rate * dt : 0.0f;
            nearTime = entry->nearRest;
        }
        heap.jointed = heap.jointed || body->getNumConstraintRefs() > 0;
        heap.allNear = heap.allNear && nearTime > gDeactivationTime && state != DISABLE_DEACTIVATION;
        heap.energy += share / body->getInvMass();
        heap.mass += 1.0f / body->getInvMass();
    }
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ACTIVE_TAG) continue;
        const int tag = body->getIslandTag();
        if (tag < 0 || tag >= count) continue;
        const Heap& heap = _heaps[static_cast<size_t>(tag)];
        if (heap.jointed && heap.allNear && heap.energy < kHeapShare * heap.mass)
            body->setActivationState(WANTS_DEACTIVATION);
    }
}

void SceneDynamicsWorld::updateActivationState(btScalar timeStep) {
    btDiscreteDynamicsWorld::updateActivationState(timeStep);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        const int state = body->getActivationState();
        if (state == ISLAND_SLEEPING) {
            // Once woken, it counts its time near rest again, as Bullet's rest time does.
            if (auto* entry = static_cast<PhysicsObject*>(body->getUserPointer())) entry->nearRest = 0.0f;
        } else if (state != DISABLE_DEACTIVATION && body->getDeactivationTime() == 0.0f) {
            // Waking (a force, a new velocity, a move, a touch) sets the rest time to zero:
            // a body that is merely restless keeps a trace above it, so that RestHeaps can
            // tell the two apart.
            body->setDeactivationTime(kRestlessMark);
        }
    }
}

namespace {

// How far (m) and how much (rotation matrix entries, about radians) each side of a pair may
// have moved since its contacts were last found for them to stand.
constexpr float kStillMove = 1e-4f;
constexpr float kStillTurn = 1e-4f;

// The poses of a pair's two objects when its contacts were last found, by the index of its
// manifold in the dispatcher (kept with the manifold's address: a manifold moved to another
// index, or a new one, finds no match and is tested again).
struct FoundAt {
    const btPersistentManifold* manifold = nullptr;
    btTransform a, b;
};

bool Still(const btTransform& now, const btTransform& then) {
    if ((now.getOrigin() - then.getOrigin()).length2() > kStillMove * kStillMove) return false;
    for (int row = 0; row < 3; ++row) {
        const btVector3 d = now.getBasis()[row] - then.getBasis()[row];
        if (std::fabs(d.x()) > kStillTurn || std::fabs(d.y()) > kStillTurn || std::fabs(d.z()) > kStillTurn)
            return false;
    }
    return true;
}

// The one manifold of a pair of plain shapes (a compound has one per child it touches).
btPersistentManifold* SingleManifold(const btBroadphasePair& pair) {
    if (!pair.m_algorithm) return nullptr;
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getCollisionShape()->isCompound() || b->getCollisionShape()->isCompound()) return nullptr;
    static thread_local btManifoldArray manifolds;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    return manifolds.size() == 1 ? manifolds[0] : nullptr;
}

// A pair whose two objects have stood still since its contacts were found (crates kept
// awake on the ground, a resting heap that a neighbour keeps awake) would find the same
// contacts again: they stand, their distances and friction brought up to date as the
// narrowphase would. Any move past the margins above tests the pair again.
bool KeepStillContacts(const btBroadphasePair& pair, std::vector<FoundAt>& found) {
    btPersistentManifold* manifold = SingleManifold(pair);
    if (!manifold || manifold->getNumContacts() == 0) return false;
    const size_t index = static_cast<size_t>(manifold->m_index1a);
    if (index >= found.size() || found[index].manifold != manifold) return false;
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if (!Still(a->getWorldTransform(), found[index].a) || !Still(b->getWorldTransform(), found[index].b))
        return false;
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
        btManifoldPoint& point = manifold->getContactPoint(i);
        point.m_combinedFriction = gCalculateCombinedFrictionCallback(a, b);
        point.m_combinedRestitution = gCalculateCombinedRestitutionCallback(a, b);
        point.m_combinedRollingFriction = gCalculateCombinedRollingFrictionCallback(a, b);
        point.m_combinedSpinningFriction = gCalculateCombinedSpinningFrictionCallback(a, b);
    }
    manifold->refreshContactPoints(a->getWorldTransform(), b->getWorldTransform());
    return true;
}

void NoteFound(const btBroadphasePair& pair, std::vector<FoundAt>& found) {
    const btPersistentManifold* manifold = SingleManifold(pair);
    if (!manifold || manifold->m_index1a < 0) return;
    const size_t index = static_cast<size_t>(manifold->m_index1a);
    if (index >= found.size()) found.resize(index + 1 + index / 2);
    found[index] = {manifold, manifold->getBody0()->getWorldTransform(),
                    manifold->getBody1()->getWorldTransform()};
}

} // namespace

// Broadphase pairs outlive the overlap of their shapes' bounds (the tree keeps padded
// bounds and drops stale pairs a few at a time), and most pairs of a settled pile are
// such neighbours. Bounds already carry the contact distance, so a pair whose bounds are
// apart can have no contact: it skips the narrowphase and lets go of the points it had.
void SkipSeparatedPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                        const btDispatcherInfo& info) {
    const btBroadphaseProxy* a = pair.m_pProxy0;
    const btBroadphaseProxy* b = pair.m_pProxy1;
    // Two sleeping objects keep what they have, as Bullet's own callback does.
    if (!static_cast<const btCollisionObject*>(a->m_clientObject)->isActive() &&
        !static_cast<const btCollisionObject*>(b->m_clientObject)->isActive())
        return;
    if (TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) {
        // Kept between calls, for every pair of every world on this thread (entries are
        // matched by manifold).
        static thread_local std::vector<FoundAt> found;
        if (KeepStillContacts(pair, found)) return;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        NoteFound(pair, found);
        return;
    }
    if (!pair.m_algorithm) return;
    // Kept between calls: the check runs for many pairs each step.
    static thread_local btManifoldArray held;
    held.resize(0);
    pair.m_algorithm->getAllContactManifolds(held);
    for (int i = 0; i < held.size(); ++i) {
        if (held[i]->getNumContacts() > 0) held[i]->clearManifold();
    }
}

void PhysicsScene::SolveIslands(btContactSolverInfo& info) {
    BT_PROFILE("solveConstraints");
    btAlignedObjectArray<btTypedConstraint*>& all = _dynamics->constraints();
    std::vector<btTypedConstraint*>& sorted = _sortedConstraints;
    sorted.clear();
    for (int i = 0; i < all.size(); ++i)
        sorted.push_back(all[i]);
    std::sort(sorted.begin(), sorted.end(), [](const btTypedConstraint* a, const btTypedConstraint* b) {
        return IslandOf(a) < IslandOf(b);
    });
    IslandSolver islands;
    islands.scene = this;
    islands.solver = &_dynamics->solver();
    islands.info = &info;
    islands.draw = _dynamics->getDebugDrawer();
    islands.dispatcher = _dispatcher.get();
    islands.constraints = sorted.data();
    islands.constraintCount = static_cast<int>(sorted.size());
    islands.solver->prepareSolve(_dynamics->getNumCollisionObjects(), _dispatcher->getNumManifolds());
    ProcessAwakeIslands(*_dynamics, *_dispatcher, _dynamics->getSimulationIslandManager()->getUnionFind(),
                        islands);
    islands.Flush();
    islands.solver->allSolved(info, _dynamics->getDebugDrawer());
}

void PhysicsScene::NoteSolved(btCollisionObject& object) {
    auto* entry = static_cast<PhysicsObject*>(object.getUserPointer());
    if (!entry || entry->kind != PhysicsObject::Kind::Body || !entry->body) return;
    Rigidbody& body = *entry->body;
    if (body._solvedStep == _solvingStep) return;
    body._solvedStep = _solvingStep;
    _solved.push_back(&body);
}

void PhysicsScene::TouchBody(Rigidbody& body) {
    if (body._touched || body._scene != this) return;
    body._touched = true;
    _touched.push_back(&body);
}

void PhysicsScene::ColliderMoved(Collider& collider) {
    PhysicsObject* host = collider._host;
    if (!host) return; // not attached yet: attaching reads its pose
    if (host->body) {
        TouchBody(*host->body);
    } else if (!collider._staticMoved) {
        collider._staticMoved = true;
        _movedStatics.push_back(&collider);
    }
}

void PhysicsScene::ComponentDoomed(Rigidbody& body) {
    if (body._doomed) return;
    body._doomed = true;
    _doomedBodies.push_back(&body);
}

void PhysicsScene::ComponentDoomed(Collider& collider) {
    if (collider._doomed) return;
    collider._doomed = true;
    _doomedColliders.push_back(&collider);
}

void PhysicsScene::ComponentDoomed(Joint& joint) {
    if (joint._doomed) return;
    joint._doomed = true;
    _doomedJoints.push_back(&joint);
}

void PhysicsScene::BodyInterpolationChanged(Rigidbody& body) {
    std::erase(_interpolated, &body);
    if (body._interpolate) _interpolated.push_back(&body);
}

// Takes a body that leaves the simulation off every list a step walks.
void PhysicsScene::ForgetBody(Rigidbody& body) {
    std::erase(_solved, &body);
    std::erase(_solvedBefore, &body);
    if (body._touched) {
        std::erase(_touched, &body);
        body._touched = false;
    }
    std::erase(_kinematic, &body);
    std::erase(_interpolated, &body);
    std::erase(_deeper, &body);
    if (body._doomed) {
        std::erase(_doomedBodies, &body);
        body._doomed = false;
    }
    body._solvedStep = 0;
}

void PhysicsScene::PurgeDestroyed() {
    if (!_doomedJoints.empty()) {
        std::vector<Joint*> joints;
        joints.swap(_doomedJoints);
        for (Joint* joint : joints) {
            joint->_doomed = false;
            RemoveJoint(*joint);
        }
    }
    if (!_doomedBodies.empty()) {
        std::vector<Rigidbody*> bodies;
        bodies.swap(_doomedBodies);
        for (Rigidbody* body : bodies) {
            body->_doomed = false;
            RemoveBody(*body);
        }
    }
    if (!_doomedColliders.empty()) {
        std::vector<Collider*> colliders;
        colliders.swap(_doomedColliders);
        for (Collider* collider : colliders) {
            collider->_doomed = false;
            if (collider->_scene == this) RemoveCollider(*collider);
        }
    }
}

} // namespace engine
