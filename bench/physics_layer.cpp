// The physics layer against Bullet on its own, in one program: 1,764 boxes falling onto a
// 20,000-triangle mesh, 500 steps of 1/60 s, once through our components and once as raw
// Bullet objects with the same shapes, solver iterations, material rule, damping, sleep
// thresholds and contact distance. Each round runs both, the order alternating, and
// `ratio_to_raw` is the median over rounds of raw time / our time (1 = no overhead), both
// in this thread's CPU time. The layer joins bodies into islands (which sleep together)
// only where they touch or are jointed, where Bullet joins every broadphase pair: in this
// scene stock Bullet's boxes form one island that never sleeps and ours fall asleep, so
// each round also runs raw Bullet with the layer's island rule, and `ratio_to_matched`
// (raw time with that rule / our time) is the layer's cost over the same simulation.
// More counters say where the difference lies: how much of
// our step is the layer's own work (outside Bullet's internal step, timed through Bullet's
// profile hooks) and how many bodies each side has put to sleep by the end.

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btQuickprof.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace engine;

constexpr int kSide = 42;  // 42 * 42 = 1,764 bodies
constexpr int kGrid = 100; // 100 * 100 quads = 20,000 triangles
constexpr float kCell = 0.5f;
constexpr float kBox = 0.5f;
constexpr int kSteps = 500;
constexpr float kStep = 1.0f / 60.0f;

struct Terrain {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

Terrain MakeTerrain() {
    Terrain terrain;
    const float origin = -0.5f * kGrid * kCell;
    for (int z = 0; z <= kGrid; ++z) {
        for (int x = 0; x <= kGrid; ++x) {
            float height = 0.4f * std::sin(x * 0.3f) * std::cos(z * 0.25f);
            terrain.vertices.push_back(Vector3(origin + x * kCell, height, origin + z * kCell));
        }
    }
    for (int z = 0; z < kGrid; ++z) {
        for (int x = 0; x < kGrid; ++x) {
            int i = z * (kGrid + 1) + x;
            // Wound so that the faces look up.
            terrain.indices.insert(terrain.indices.end(), {i, i + kGrid + 1, i + 1});
            terrain.indices.insert(terrain.indices.end(), {i + 1, i + kGrid + 1, i + kGrid + 2});
        }
    }
    return terrain;
}

struct Drop {
    Vector3 position;
    Quaternion rotation;
};

std::vector<Drop> MakeDrops() {
    RandomSource random(11);
    std::vector<Drop> drops;
    for (int i = 0; i < kSide * kSide; ++i) {
        int x = i % kSide, z = i / kSide;
        Vector3 position((x - kSide / 2) * 0.75f, 2.0f + (i % 3) * 0.6f, (z - kSide / 2) * 0.75f);
        Quaternion rotation = Quaternion::Euler(random.Range(0.0f, 40.0f), random.Range(0.0f, 360.0f), 0);
        drops.push_back({position, rotation});
    }
    return drops;
}

// What the layer sets on every body of this scene (mass 1, drag 0, angular drag 0.05).
float AngularDamping(float dt) {
    float keep = 1.0f - 0.05f * dt;
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

// This thread's CPU time: the machine may be busy with other work, and both sides step on
// this thread.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Time inside Bullet's internal step while our side runs.
struct BulletTime {
    static inline int depth = 0;
    static inline int insideDepth = -1;
    static inline double since = 0.0;
    static inline double total = 0.0;

    static void Enter(const char* name) {
        if (insideDepth < 0 && std::strcmp(name, "internalSingleStepSimulation") == 0) {
            insideDepth = depth;
            since = ThreadSeconds();
        }
        ++depth;
    }
    static void Leave() {
        --depth;
        if (depth == insideDepth) {
            total += ThreadSeconds() - since;
            insideDepth = -1;
        }
    }
};

int Sleeping(const btCollisionObjectArray& objects) {
    int sleeping = 0;
    for (int i = 0; i < objects.size(); ++i) {
        const btRigidBody* body = btRigidBody::upcast(objects[i]);
        if (body && !body->isStaticOrKinematicObject() && !body->isActive()) ++sleeping;
    }
    return sleeping;
}

struct Run {
    double seconds = 0.0;
    double bulletSeconds = 0.0;
    int asleep = 0;
};

Run RunOurs(const Terrain& terrain, const std::vector<Drop>& drops) {
    testing::TestWorld world;
    GameObject& ground = GameObject::Create("Terrain");
    ground.AddComponent<MeshCollider>().SetMesh(terrain.vertices, terrain.indices);
    for (const Drop& drop : drops) {
        GameObject& box = GameObject::Create("Box");
        box.transform().SetPositionAndRotation(drop.position, drop.rotation);
        box.AddComponent<BoxCollider>().SetSize(Vector3(kBox, kBox, kBox));
        box.AddComponent<Rigidbody>();
    }
    PhysicsWorld& physics = world.world().System<PhysicsWorld>();
    btEnterProfileZoneFunc* enter = btGetCurrentEnterProfileZoneFunc();
    btLeaveProfileZoneFunc* leave = btGetCurrentLeaveProfileZoneFunc();
    btSetCustomEnterProfileZoneFunc(&BulletTime::Enter);
    btSetCustomLeaveProfileZoneFunc(&BulletTime::Leave);
    BulletTime::total = 0.0;
    const double start = ThreadSeconds();
    for (int i = 0; i < kSteps; ++i)
        physics.OnPhysicsStep(kStep);
    Run run;
    run.seconds = ThreadSeconds() - start;
    btSetCustomEnterProfileZoneFunc(enter);
    btSetCustomLeaveProfileZoneFunc(leave);
    run.bulletSeconds = BulletTime::total;
    run.asleep = Sleeping(physics.scene().dynamics().getCollisionObjectArray());
    return run;
}

// Bullet's world with the layer's island rule: bodies share an island when their shapes
// touch or a joint connects them.
class TouchIslandsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void calculateSimulationIslands() override {
        btSimulationIslandManager& islands = *getSimulationIslandManager();
        int index = 0;
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1.0f);
        }
        islands.initUnionFind(index);
        auto unite = [&](const btCollisionObject* a, const btCollisionObject* b) {
            if (a->mergesSimulationIslands() && b->mergesSimulationIslands())
                islands.getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
        };
        for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
            btPersistentManifold* manifold = m_dispatcher1->getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() > 0) unite(manifold->getBody0(), manifold->getBody1());
        }
        for (int i = 0; i < m_constraints.size(); ++i) {
            if (m_constraints[i]->isEnabled())
                unite(&m_constraints[i]->getRigidBodyA(), &m_constraints[i]->getRigidBodyB());
        }
        islands.storeIslandActivationState(this);
    }
};

Run RunRaw(const Terrain& terrain, const std::vector<Drop>& drops, bool touchIslands) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    dispatcher.setDispatcherFlags(dispatcher.getDispatcherFlags() &
                                  ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world =
        touchIslands
            ? std::make_unique<TouchIslandsWorld>(&dispatcher, &broadphase, &solver, &configuration)
            : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
    btDiscreteDynamicsWorld& dynamics = *world;
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setGravity(btVector3(0, -9.81f, 0));

    std::vector<btVector3> vertices;
    for (const Vector3& v : terrain.vertices)
        vertices.emplace_back(v.x, v.y, v.z);
    std::vector<int> indices = terrain.indices;
    btTriangleIndexVertexArray arrays(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                      static_cast<int>(vertices.size()), vertices[0].m_floats,
                                      sizeof(btVector3));
    btBvhTriangleMeshShape mesh(&arrays, true, true);
    btScaledBvhTriangleMeshShape scaledMesh(&mesh, btVector3(1, 1, 1));
    btCollisionObject ground;
    ground.setCollisionShape(&scaledMesh);
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    dynamics.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    ground.forceActivationState(ISLAND_SLEEPING);

    float half = 0.5f * kBox;
    btBoxShape box(btVector3(half, half, half));
    box.setMargin(std::min(0.04f, half * 0.25f));
    btVector3 inertia;
    box.calculateLocalInertia(1.0f, inertia);
    const float spinPerMass = std::max({inertia.x(), inertia.y(), inertia.z()});
    const float spin = std::clamp(std::sqrt(0.01f / spinPerMass), 0.1f, 2.0f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (const Drop& drop : drops) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &box, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(
            btTransform(btQuaternion(drop.rotation.x, drop.rotation.y, drop.rotation.z, drop.rotation.w),
                        btVector3(drop.position.x, drop.position.y, drop.position.z)));
        body->setDamping(0.0f, AngularDamping(kStep));
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, -9.81f, 0));
        body->setSleepingThresholds(0.1f, spin);
        dynamics.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    const double start = ThreadSeconds();
    for (int i = 0; i < kSteps; ++i)
        dynamics.stepSimulation(kStep, 0, kStep);
    Run run;
    run.seconds = ThreadSeconds() - start;
    run.asleep = Sleeping(dynamics.getCollisionObjectArray());
    for (auto& body : bodies)
        dynamics.removeRigidBody(body.get());
    dynamics.removeCollisionObject(&ground);
    return run;
}

void BM_PhysicsLayer_AgainstRawBullet(benchmark::State& state) {
    const Terrain terrain = MakeTerrain();
    const std::vector<Drop> drops = MakeDrops();
    std::vector<double> ratios, matchedRatios, ours, raw, matched, shares, oursAsleep, rawAsleep,
        matchedAsleep;
    int round = 0;
    for (auto _ : state) {
        Run oursRun, rawRun, matchedRun;
        if (round++ % 2 == 0) {
            oursRun = RunOurs(terrain, drops);
            rawRun = RunRaw(terrain, drops, false);
            matchedRun = RunRaw(terrain, drops, true);
        } else {
            matchedRun = RunRaw(terrain, drops, true);
            rawRun = RunRaw(terrain, drops, false);
            oursRun = RunOurs(terrain, drops);
        }
        ours.push_back(oursRun.seconds);
        raw.push_back(rawRun.seconds);
        matched.push_back(matchedRun.seconds);
        ratios.push_back(rawRun.seconds / oursRun.seconds);
        matchedRatios.push_back(matchedRun.seconds / oursRun.seconds);
        shares.push_back(1.0 - oursRun.bulletSeconds / oursRun.seconds);
        oursAsleep.push_back(oursRun.asleep);
        rawAsleep.push_back(rawRun.asleep);
        matchedAsleep.push_back(matchedRun.asleep);
        state.SetIterationTime(oursRun.seconds);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["ratio_to_raw"] = median(ratios);
    state.counters["ours_ms_per_step"] = median(ours) * 1000.0 / kSteps;
    state.counters["raw_ms_per_step"] = median(raw) * 1000.0 / kSteps;
    state.counters["ratio_to_matched"] = median(matchedRatios);
    state.counters["matched_ms_per_step"] = median(matched) * 1000.0 / kSteps;
    state.counters["asleep_matched"] = median(matchedAsleep);
    state.counters["layer_share"] = median(shares);
    state.counters["asleep_ours"] = median(oursAsleep);
    state.counters["asleep_raw"] = median(rawAsleep);
}
BENCHMARK(BM_PhysicsLayer_AgainstRawBullet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
