// The physics step with a pile of ragdolls and boxes, and rays into the pile.

#include "content/Humanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace engine;

// One ragdoll as the game builds it (the humanoid's eleven bodies with their colliders and
// joints) and switches it on when a body falls: dynamic, with gravity, the hips taken out of
// the skin's hierarchy. `hips` is where the hips start, the figure standing below them.
void Ragdoll(const Vector3& hips) {
    GameObject& skin = GameObject::Create("Skin");
    skin.transform().SetPosition(hips - Vector3(0, 0.95f, 0));
    content::HumanoidOptions options;
    options.skinnedParts = false;
    options.animation = false;
    content::Humanoid humanoid = content::BuildHumanoid(skin, options);
    for (const content::HumanoidRagdollBone& bone : humanoid.ragdoll) {
        bone.body->SetKinematic(false);
        bone.body->SetUseGravity(true);
    }
    humanoid.bone(content::HumanoidBone::Hips)->SetParent(nullptr, true);
}

void Pile() {
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().SetPosition(Vector3(0, -0.5f, 0));
    ground.AddComponent<BoxCollider>().SetSize(Vector3(200, 1, 200));
    for (int i = 0; i < 200; ++i) {
        int x = i % 10, z = (i / 10) % 10, y = i / 100;
        GameObject& box = GameObject::Create("Box");
        box.transform().SetPosition(Vector3((x - 4.5f) * 1.1f, 0.5f + y * 1.05f, (z - 4.5f) * 1.1f));
        box.transform().SetEulerAngles(Vector3(0, Random::Range(0.0f, 30.0f), 0));
        box.AddComponent<BoxCollider>().SetSize(Vector3(0.8f, 0.8f, 0.8f));
        box.AddComponent<Rigidbody>().SetMass(5);
    }
    for (int i = 0; i < 20; ++i) {
        int x = i % 5, z = i / 5;
        Ragdoll(Vector3((x - 2) * 2.0f, 3.5f + (i % 3) * 0.8f, (z - 1.5f) * 2.2f));
    }
}

int Asleep(testing::TestWorld& world) {
    int sleeping = 0;
    std::vector<Rigidbody*> all;
    world.world().FindObjectsOfType<Rigidbody>(all);
    for (Rigidbody* body : all)
        sleeping += body->IsSleeping() ? 1 : 0;
    return sleeping;
}

// This thread's CPU time in microseconds: the machine may be busy with other work, and
// the step runs on this thread.
double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

// The widest gap between the two halves of any joint, in metres: how far the solver lets
// the bones come apart at their joints.
float WidestJointGap(testing::TestWorld& world) {
    std::vector<CharacterJoint*> joints;
    world.world().FindObjectsOfType<CharacterJoint>(joints);
    float widest = 0.0f;
    for (const CharacterJoint* joint : joints) {
        const Rigidbody* other = joint->connectedBody();
        if (!other) continue;
        const Vector3 here = joint->transform().TransformPoint(joint->anchor());
        const Vector3 there = other->transform().TransformPoint(joint->connectedAnchor());
        widest = std::max(widest, Vector3::Distance(here, there));
    }
    return widest;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The pile falls and settles (steps timed in this thread's CPU time): the median step
// over the first two seconds (all awake),
// how many of the 420 bodies sleep at 2 s and at 5 s, and the median step 10 s after the
// drop, when it should lie still.
void BM_PhysicsStep_RagdollsAndBoxes(benchmark::State& state) {
    std::vector<double> awake, resting, asleep2, asleep5, asleep10, rest, gaps;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        auto world = std::make_unique<testing::TestWorld>();
        Pile();
        world->FixedSteps(1);
        state.ResumeTiming();
        for (int i = 1; i <= 550; ++i) {
            const double start = ThreadMicros();
            world->FixedSteps(1);
            const double us = ThreadMicros() - start;
            if (i <= 100) awake.push_back(us);
            if (i <= 250 && i % 5 == 0) gaps.push_back(WidestJointGap(*world) * 1000.0);
            if (i > 500) resting.push_back(us);
            if (i == 100) asleep2.push_back(Asleep(*world));
            if (i == 250) asleep5.push_back(Asleep(*world));
            if (i == 500) asleep10.push_back(Asleep(*world));
            if (rest.size() < static_cast<size_t>(round) && i % 10 == 0 && Asleep(*world) == 420)
                rest.push_back(i * 0.02);
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    // The widest joint gap of the pile, sampled every 0.1 s for 5 s: its median and its worst.
    state.counters["joint_gap_mm"] = Median(gaps);
    state.counters["joint_gap_max_mm"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
    state.counters["awake_step_ms"] = Median(awake) / 1000.0;
    state.counters["resting_step_ms"] = Median(resting) / 1000.0;
    state.counters["asleep_at_2s"] = Median(asleep2);
    state.counters["asleep_at_5s"] = Median(asleep5);
    state.counters["asleep_at_10s"] = Median(asleep10);
    // Seconds from the drop until all 420 sleep (11 when some round never got there).
    while (rest.size() < static_cast<size_t>(round))
        rest.push_back(11.0);
    state.counters["seconds_to_rest"] = Median(rest);
}
BENCHMARK(BM_PhysicsStep_RagdollsAndBoxes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pile dropped with its crates turned by the given seed: seconds from the drop
// until all 420 bodies sleep (11 when they never do within 10 s), and how far its joints
// open while it falls, one round per seed.
void BM_PhysicsStep_PileRestBySeed(benchmark::State& state) {
    double seconds = 11.0;
    std::vector<double> gaps;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<testing::TestWorld>();
        // The cases after this one build their scenes from the stream as it was.
        const RandomSource saved = Random::State();
        Random::InitState(static_cast<uint32_t>(state.range(0)));
        Pile();
        world->FixedSteps(1);
        state.ResumeTiming();
        seconds = 11.0;
        for (int i = 1; i <= 500; ++i) {
            world->FixedSteps(1);
            if (i <= 250 && i % 5 == 0) gaps.push_back(WidestJointGap(*world) * 1000.0);
            if (i % 5 == 0 && Asleep(*world) == 420) {
                seconds = i * 0.02;
                break;
            }
        }
        state.PauseTiming();
        world.reset();
        Random::SetState(saved);
        state.ResumeTiming();
    }
    state.counters["seconds_to_rest"] = seconds;
    // The widest joint gap, sampled every 0.1 s until the pile rests (at most 5 s).
    state.counters["joint_gap_mm"] = Median(gaps);
    state.counters["joint_gap_max_mm"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
}
BENCHMARK(BM_PhysicsStep_PileRestBySeed)->DenseRange(1, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

// One ragdoll dropped from 1.2 m onto open ground: seconds from the drop until all its 11
// bones sleep (it lands about 0.45 s after the drop).
void BM_PhysicsStep_OneRagdollComesToRest(benchmark::State& state) {
    std::vector<double> rest;
    for (auto _ : state) {
        testing::TestWorld world;
        GameObject& ground = GameObject::Create("Ground");
        ground.transform().SetPosition(Vector3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vector3(200, 1, 200));
        Ragdoll(Vector3(0, 1.2f, 0));
        double seconds = 11.0;
        for (int i = 1; i <= 500; ++i) {
            world.FixedSteps(1);
            if (Asleep(world) == 11) {
                seconds = i * 0.02;
                break;
            }
        }
        rest.push_back(seconds);
    }
    state.counters["seconds_to_rest"] = Median(rest);
}
BENCHMARK(BM_PhysicsStep_OneRagdollComesToRest)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rays from above into the settled pile.
void BM_Raycast_IntoPile(benchmark::State& state) {
    testing::TestWorld world;
    Pile();
    world.FixedSteps(300);
    std::vector<Vector3> origins, directions;
    for (int i = 0; i < 1000; ++i) {
        origins.push_back(Vector3(Random::Range(-7.0f, 7.0f), 12.0f, Random::Range(-7.0f, 7.0f)));
        directions.push_back(
            Vector3(Random::Range(-0.3f, 0.3f), -1.0f, Random::Range(-0.3f, 0.3f)).Normalized());
    }
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (int i = 0; i < 1000; ++i)
            hits += Physics::Raycast(origins[i], directions[i], hit, 100.0f) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_ray"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Raycast_IntoPile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
