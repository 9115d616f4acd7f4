#pragma once

#include "engine/core/World.h"
#include "engine/physics/PhysicsDebugDraw.h"

#include <memory>

namespace engine {

class PhysicsScene;

// The physics simulation of a world (made on first use by any body, collider or query).
// Each fixed step it reads transforms moved by game code (kinematic bodies follow them,
// dynamic bodies are teleported), steps by the fixed time step, writes the dynamic bodies'
// poses into their transforms, then calls trigger callbacks and then collision callbacks.
// Before Update it writes the blended pose of interpolated bodies.
class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // Early in each phase, so that later systems see the poses of this step.
    int Order() const override { return -200; }
    void OnPhysicsStep(float deltaTime) override;
    void OnBeforeUpdate() override;
    void OnRender() override;
    void OnShutdown() override;

    void SetDebugDraw(IPhysicsDebugDraw* drawer, int flags);
    void DrawDebug(IPhysicsDebugDraw& drawer, int flags);

    // Counts for tools and tests.
    int bodyCount() const;
    int colliderCount() const;
    int contactPairCount() const;
    int stepCount() const;
    // True only inside the simulation step itself.
    bool isStepping() const;

    PhysicsScene& scene() { return *_scene; }

private:
    World& _world;
    std::unique_ptr<PhysicsScene> _scene;
    IPhysicsDebugDraw* _drawer = nullptr;
    int _drawFlags = 0;
};

} // namespace engine
