#include "engine/physics/PhysicsScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>

namespace engine {

// ---------------------------------------------------------------------------------
// What a step looks at: awake, touched and doomed bodies, islands of touching bodies

namespace {

int IslandOf(const btTypedConstraint* constraint) {
    const int a = constraint->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : constraint->getRigidBodyB().getIslandTag();
}

// Hands the solver the awake islands in batches, with only the manifolds that hold
// contacts: a manifold without points may join bodies of two islands, and the solver
// would then take the other island's body in twice (gravity included).
struct IslandSolver final : btSimulationIslandManager::IslandCallback {
    PhysicsScene* scene = nullptr;
    btConstraintSolver* solver = nullptr;
    btContactSolverInfo* info = nullptr;
    btIDebugDraw* draw = nullptr;
    btDispatcher* dispatcher = nullptr;
    btTypedConstraint** constraints = nullptr;
    int constraintCount = 0;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> joints;

    void processIsland(btCollisionObject** islandBodies, int bodyCount,
                       btPersistentManifold** islandManifolds, int manifoldCount, int islandId) override {
        for (int i = 0; i < bodyCount; ++i) {
            bodies.push_back(islandBodies[i]);
            scene->NoteSolved(*islandBodies[i]);
        }
        for (int i = 0; i < manifoldCount; ++i) {
            if (islandManifolds[i]->getNumContacts() > 0) manifolds.push_back(islandManifolds[i]);
        }
        btTypedConstraint** end = constraints + constraintCount;
        btTypedConstraint** first = std::lower_bound(
            constraints, end, islandId, [](const btTypedConstraint* c, int id) { return IslandOf(c) < id; });
        for (btTypedConstraint** c = first; c != end && IslandOf(*c) == islandId; ++c)
            joints.push_back(*c);
        if (manifolds.size() + joints.size() > info->m_minimumSolverBatchSize) Flush();
    }

    void Flush() {
        if (bodies.size() == 0) return;
        solver->solveGroup(&bodies[0], bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                           manifolds.size(), joints.size() ? &joints[0] : nullptr, joints.size(), *info, draw,
                           dispatcher);
        bodies.resize(0);
        manifolds.resize(0);
        joints.resize(0);
    }
};

} // namespace

void SceneDynamicsWorld::calculateSimulationIslands() {
    // Contacts between children of different layers go before islands are made of them.
    _scene.FilterMixedManifolds();
    btDiscreteDynamicsWorld::calculateSimulationIslands();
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
    _dynamics->getSimulationIslandManager()->buildAndProcessIslands(_dispatcher.get(), _dynamics.get(),
                                                                    &islands);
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
