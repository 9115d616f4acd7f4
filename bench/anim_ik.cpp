// 30 animated humanoids, each with a locomotion mixer, aim IK on the spine and the right
// arm and foot grounding on uneven ground: the cost of one frame of the animation and IK
// steps (the physics world holds only the ground).
#include "content/Humanoid.h"
#include "content/HumanoidClips.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Random.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/FootGrounding.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace engine;

namespace {

constexpr int kHumanoids = 30;

// The scene that both benchmarks time. The vectors run in step: index i in each belongs to the
// same humanoid, which Frame relies on. The raw pointers refer to objects created in `world` and
// must not be used after it is gone.
struct Crowd {
    std::unique_ptr<testing::TestWorld> world = std::make_unique<testing::TestWorld>();
    content::HumanoidClips clips = content::MakeHumanoidClips();
    std::vector<std::shared_ptr<LinearMixerState>> mixers;
    std::vector<Transform*> aimTargets;
    std::vector<AimIK*> aims;
    std::vector<FootGrounding*> grounders;
    float clock = 0;

    // The IK components are added in both cases and only enabled or disabled by `ik`, so the two
    // crowds have the same objects.
    explicit Crowd(bool ik) {
        // A floor with a row of 15 cm steps across it.
        GameObject& floor = world->Create("Floor");
        floor.transform().SetPosition(Vector3(0, -0.5f, 0));
        floor.AddComponent<BoxCollider>().SetSize(Vector3(60, 1, 60));
        for (int i = 0; i < 6; ++i) {
            GameObject& step = world->Create("Step");
            // The centres run from x = -12.5 to 12.5. A centre height of half the 0.15 puts the
            // underside on the floor's top at 0.
            step.transform().SetPosition(Vector3(-12.5f + i * 5.0f, 0.075f, 0));
            step.AddComponent<BoxCollider>().SetSize(Vector3(1.2f, 0.15f, 40));
        }
        for (int i = 0; i < kHumanoids; ++i) {
            GameObject& skin = world->Create("Humanoid");
            // Ten to a row, three rows. Number 12 has column 2 and row 1, so it stands at x =
            // -7.8, z = 0, over the step at -7.5; number 13, at x = -4.7, stands on the plain
            // floor.
            skin.transform().SetPosition(Vector3(-14.0f + (i % 10) * 3.1f, 0, -6.0f + (i / 10) * 6.0f));
            content::HumanoidOptions options;
            options.ragdoll = false;
            content::Humanoid h = content::BuildHumanoid(skin, options);
            auto mixer = clips.onGround.CreateState();
            // Holds for the warm-up frames only, since Frame sets the parameter anew each time.
            mixer->SetParameter(Random::Range(0.2f, 1.0f));
            h.player->Play(mixer);
            mixers.push_back(mixer);

            Transform& muzzle = world->Create("Muzzle", h.bone(content::HumanoidBone::RightHand)).transform();
            muzzle.SetLocalPosition(Vector3(0, -0.08f, 0.25f));
            Transform& target = world->Create("AimTarget").transform();
            aimTargets.push_back(&target);
            auto& aim = skin.AddComponent<AimIK>();
            aim.SetChain({h.bone(content::HumanoidBone::Spine), h.bone(content::HumanoidBone::Chest),
                          h.bone(content::HumanoidBone::RightArm),
                          h.bone(content::HumanoidBone::RightForearm)});
            aim.bones[0].weight = 0.3f;
            aim.bones[1].weight = 0.5f;
            aim.SetAimTransform(&muzzle);
            aim.target = Ref<Transform>(&target);
            aim.SetEnabled(ik);
            aims.push_back(&aim);

            auto& grounding = skin.AddComponent<FootGrounding>();
            grounding.pelvis = Ref<Transform>(h.bone(content::HumanoidBone::Hips));
            grounding.SetLegs({{Ref<Transform>(h.bone(content::HumanoidBone::LeftThigh)),
                                Ref<Transform>(h.bone(content::HumanoidBone::LeftShin)),
                                Ref<Transform>(h.bone(content::HumanoidBone::LeftFoot))},
                               {Ref<Transform>(h.bone(content::HumanoidBone::RightThigh)),
                                Ref<Transform>(h.bone(content::HumanoidBone::RightShin)),
                                Ref<Transform>(h.bone(content::HumanoidBone::RightFoot))}});
            grounding.SetEnabled(ik);
            grounders.push_back(&grounding);
        }
        // These frames run before the timed loop, which keeps the first updates of the new
        // components out of the measurement.
        world->Frames(10);
    }

    void Frame() {
        clock += testing::TestWorld::kFrame;
        for (size_t i = 0; i < aimTargets.size(); ++i) {
            // The index shifts the phase by one radian per humanoid, so the targets do not swing
            // in unison.
            float a = clock * 0.7f + static_cast<float>(i);
            Vector3 around = aims[i]->transform().position();
            // The target keeps 6 m off along z, swings up to 6 m to either side and moves between
            // 0.4 and 2.4 m above the humanoid's origin.
            aimTargets[i]->SetPosition(around + Vector3(std::sin(a) * 6, 1.4f + std::sin(a * 1.3f), 6));
            // Swings between 0.2 and 1.0, the same range as the random start value.
            mixers[i]->SetParameter(0.6f + 0.4f * std::sin(a * 0.5f));
        }
        world->Frames(1);
    }
};

void BM_AnimatedHumanoidsWithAimAndGrounding(benchmark::State& state) {
    Crowd crowd(true);
    for (auto _ : state)
        crowd.Frame();
    // One item is one humanoid for one frame, so the reported rate is humanoid frames per second.
    state.SetItemsProcessed(state.iterations() * kHumanoids);
}
BENCHMARK(BM_AnimatedHumanoidsWithAimAndGrounding)->Unit(benchmark::kMicrosecond);

// The same crowd with the IK switched off: the animation's share.
void BM_AnimatedHumanoidsWithoutIK(benchmark::State& state) {
    Crowd crowd(false);
    for (auto _ : state)
        crowd.Frame();
    state.SetItemsProcessed(state.iterations() * kHumanoids);
}
BENCHMARK(BM_AnimatedHumanoidsWithoutIK)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
