/*
 * Hands the world's phase callbacks, debug drawing and counters on to the one PhysicsScene it
 * owns, so the simulation itself lives there and only the debug drawer and its flags are kept
 * here.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsScene.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _scene(std::make_unique<PhysicsScene>(world)) {}

// Defined here because the header only declares PhysicsScene, and unique_ptr needs the whole type
// to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhysicsStep(float deltaTime) {
    _scene->Step(deltaTime);
}

void PhysicsWorld::OnBeforeUpdate() {
    _scene->Interpolate();
}

void PhysicsWorld::OnRender() {
    if (_drawer && _drawFlags) _scene->DrawDebug(*_drawer, _drawFlags);
}

void PhysicsWorld::OnShutdown() {
    _scene->Shutdown();
}

void PhysicsWorld::SetDebugDraw(IPhysicsDebugDraw* drawer, int flags) {
    _drawer = drawer;
    // Without a drawer the flags are dropped too, so OnRender draws nothing.
    _drawFlags = drawer ? flags : 0;
}

void PhysicsWorld::DrawDebug(IPhysicsDebugDraw& drawer, int flags) {
    _scene->DrawDebug(drawer, flags);
}

int PhysicsWorld::bodyCount() const {
    return _scene->bodyCount();
}
int PhysicsWorld::colliderCount() const {
    return _scene->colliderCount();
}
int PhysicsWorld::contactPairCount() const {
    return _scene->contactPairCount();
}
int PhysicsWorld::stepCount() const {
    return _scene->stepCount();
}
bool PhysicsWorld::isStepping() const {
    return _scene->isStepping();
}

} // namespace engine
