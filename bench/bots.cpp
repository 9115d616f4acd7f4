// The bot crowd on a 100 m floor: N bots of the game's template walking between attention
// points on their navigation agents, each hovering on one ray per physics step, animated, in
// the physics step; one 60 Hz headless frame (game code, animation, physics). 10 is the game's
// cap; 50 raises it. BotsRagdolled has every bot down in its ragdoll instead (held down, so
// none settles and stands up during the run).
//
// BotsArmed has 10 of the game's armed bots, one of each gun in turn (shotgun, javelin,
// grenade launcher, laser, pistol, rifle), fighting a player that takes every hit and never
// dies, 6 to 28 m in front of their row: they stand, turn, charge and fire with tracers,
// beams and muzzle flashes, and the javelins' and grenades' blasts knock bodies over into
// their ragdolls or break them apart. Between frames (untimed) a bot broken apart is replaced
// from the pool where it stood and one that got up and walks off is provoked again.
//
// Goals: 10 walking bots, the whole frame at or under 0.5 ms median; each added walking bot
// at or under 40 us (the growth from 10 to 50 over 40); 10 armed bots fighting, the whole frame
// at or under 1 ms median and 2 ms at the 95th percentile. Counters: frame_us (the mean of the
// run's frames; the median over repetitions is the figure), us_per_bot (the frame over the
// bots, the empty floor included), walked_m_per_s (metres a bot covers per second: proof the
// crowd walks). The armed run adds median_us and p95_us of its own frames, and proof that the
// bots fight: charges_per_s and hits_per_s (charged shots, and hits the player took, per
// second of game time), fighting (the share of bots in their fighting state, frame by frame),
// ragdolls and broken (bodies knocked over, bots broken apart and replaced during the run) and
// provoked (bots sent back to the fight).
#include "content/Bots.h"
#include "actors/bots/AttentionPoints.h"
#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotBehaviourStates.h"
#include "actors/bots/BotHealth.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotRagdollController.h"
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "content/ArmedBots.h"
#include "content/Launchers.h"
#include "content/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"
#include "health/Health.h"
#include "tests/support/TestWorld.h"
#include "weapons/AbstractHitscan.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

using namespace engine;
using namespace Korvane::Bots;
using engine::testing::TestWorld;

namespace {

std::vector<BotBehaviour*> Crowd(TestWorld& world, int count,
                                 const std::vector<const char*>& looks = {content::kBotGrey,
                                                                          content::kBotTeal}) {
    content::SetUpLayers();
    // The armed bots' javelins and grenades are the launchers' projectiles.
    content::RegisterLaunchers();
    content::RegisterBots();
    GameObject& floor = world.Create("Floor");
    floor.transform().SetPosition(Vector3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>().SetSize(Vector3(100, 1, 100));
    floor.SetStatic(true);
    GameObject& list = world.Create("AttentionPoints");
    list.SetActive(false);
    auto& points = list.AddComponent<AttentionPoints>();
    for (int x = -40; x <= 40; x += 20)
        for (int z = -40; z <= 40; z += 20) {
            GameObject& point = world.Create("Point", &list.transform());
            point.transform().SetPosition(Vector3(static_cast<float>(x), 0, static_cast<float>(z)));
            points.Points.emplace_back(&point.transform());
        }
    list.SetActive(true);
    GameObject& cap = world.Create("BotLimiter");
    cap.SetActive(false);
    cap.AddComponent<BotLimiter>()._maxBotsCount = count;
    cap.SetActive(true);
    std::vector<BotBehaviour*> bots;
    for (int i = 0; i < count; ++i) {
        const Vector3 at(static_cast<float>(i % 10) * 6 - 27, 0, static_cast<float>(i / 10) * 6 - 15);
        bots.push_back(
            Pool::Spawn<BotBehaviour>(*Template::Find(looks[i % looks.size()]), at, Quaternion::identity));
    }
    world.Seconds(2);
    return bots;
}

// Steps one frame per iteration, timing the frame alone; `between` runs after each frame,
// untimed. Returns the frames' times in microseconds.
std::vector<double> Measure(benchmark::State& state, TestWorld& world, int bots,
                            const std::function<void()>& between = {}) {
    std::vector<double> frames;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        world.Frames(1);
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
        if (between) between();
    }
    double total = 0;
    for (double f : frames)
        total += f;
    const double mean = frames.empty() ? 0 : total / static_cast<double>(frames.size());
    state.counters["frame_us"] = mean;
    state.counters["us_per_bot"] = bots > 0 ? mean / bots : 0;
    return frames;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BotsWalking(benchmark::State& state) {
    TestWorld world;
    const int count = static_cast<int>(state.range(0));
    std::vector<BotBehaviour*> bots = Crowd(world, count);
    std::vector<Vector3> last;
    for (BotBehaviour* bot : bots)
        last.push_back(bot->transform().position());
    double walked = 0;
    const float start = Time::time();
    Measure(state, world, count, [&] {
        for (size_t i = 0; i < bots.size(); ++i) {
            Vector3 now = bots[i]->transform().position();
            Vector3 step = now - last[i];
            step.y = 0;
            walked += step.Magnitude();
            last[i] = now;
        }
    });
    const double seconds = Time::time() - start;
    state.counters["walked_m_per_s"] = count > 0 && seconds > 0 ? walked / count / seconds : 0;
}
BENCHMARK(BotsWalking)
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BotsRagdolled(benchmark::State& state) {
    TestWorld world;
    const int count = static_cast<int>(state.range(0));
    for (BotBehaviour* bot : Crowd(world, count)) {
        bot->_ragdoll->_ragdollExitTime = 1e9f;
        bot->StartRagdoll();
    }
    world.Seconds(1);
    Measure(state, world, count);
}
BENCHMARK(BotsRagdolled)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The player the bots shoot at: a body on the player's layer whose hit points take every hit
// and never drop, counting the hits.
class EndlessHealth : public Korvane::Health {
public:
    int hits = 0;
    void ApplyDamage(int) override { ++hits; }
};

void BotsArmed(benchmark::State& state) {
    using Kind = BotWeapons::WeaponType;
    TestWorld world;
    const int count = static_cast<int>(state.range(0));
    std::vector<BotBehaviour*> bots = Crowd(world, count, {content::kBotArmed});
    std::vector<Vector3> places;
    for (BotBehaviour* bot : bots)
        places.push_back(bot->transform().position());

    GameObject& player = world.Create("Player");
    player.SetActive(false);
    player.SetLayer(content::kPlayerLayer);
    player.transform().SetPosition(Vector3(0, 0, -9));
    auto& capsule = player.AddComponent<CapsuleCollider>();
    capsule.SetCenter(Vector3(0, 0.9f, 0));
    capsule.SetHeight(1.8f);
    capsule.SetRadius(0.3f);
    GameObject& chest = world.Create("Chest", &player.transform());
    chest.transform().SetLocalPosition(Vector3(0, 1.2f, 0));
    auto& target = player.AddComponent<EndlessHealth>();
    target.HP = 100;
    target.Center = Ref<Transform>(&chest.transform());
    player.SetActive(true);

    int charges = 0, ragdolls = 0;
    std::set<const BotBehaviour*> counted;
    const Kind kinds[] = {Kind::Shotgun,   Kind::RocketLauncher, Kind::GrenadeLauncher,
                          Kind::EsIdlearm, Kind::Deagle,         Kind::AK};
    // The i-th bot's gun in its hands, sturdy enough that no blast kills it (a dead bot fights no
    // more; a blast may still break it apart).
    auto arm = [&](size_t i) {
        BotBehaviour& bot = *bots[i];
        bot.BotHealth()->TotalHP = bot.BotHealth()->HP = 1000000;
        auto& guns = *bot.GetComponent<BotWeapons>();
        if (GameObject* drawn = guns._currentWeapon.get()) drawn->SetActive(false);
        guns.Type = kinds[i % 6];
        guns._currentWeapon = guns._weapons[static_cast<size_t>(guns.Type)];
        guns._currentWeapon->SetActive(true);
        guns._hitscanWeapon = Ref<Korvane::AbstractHitscan>(
            guns._currentWeapon->GetComponentInChildren<Korvane::AbstractHitscan>());
        if (!counted.insert(&bot).second) return;
        bot.GetComponent<BotAggression>()->OnShootPreparing.Add([&charges] { ++charges; });
        bot._ragdoll->OnRagdolled.Add([&ragdolls](bool on) { ragdolls += on; });
    };
    for (size_t i = 0; i < bots.size(); ++i)
        arm(i);
    int provoked = 0, broken = 0;
    // Between frames: a bot broken apart by a blast is replaced from the pool where it stood,
    // and a walking one is hurt on the player's behalf, so it turns on the player.
    auto provoke = [&] {
        for (size_t i = 0; i < bots.size(); ++i) {
            if (!bots[i]->gameObject().activeInHierarchy()) {
                bots[i] = Pool::Spawn<BotBehaviour>(*Template::Find(content::kBotArmed), places[i],
                                                    Quaternion::identity);
                arm(i);
                ++broken;
            }
            BotBehaviour& bot = *bots[i];
            if (!bot.StateMachine.IsIn<BotBehaviour::WalkState>()) continue;
            bot.BotHealth()->ApplyDamage(1);
            bot.BotHealth()->SetDamageSource(&player, player.transform().position());
            ++provoked;
        }
    };
    provoke();
    // Into the fight: turned, charged, the first shots and blasts out.
    world.Seconds(3);

    charges = ragdolls = provoked = broken = target.hits = 0;
    double fighting = 0;
    const float start = Time::time();
    std::vector<double> frames = Measure(state, world, count, [&] {
        for (BotBehaviour* bot : bots)
            fighting += bot->StateMachine.IsIn<BotBehaviour::AgressionState>() ? 1 : 0;
        provoke();
    });
    const double seconds = Time::time() - start;
    const double perFrame = frames.empty() ? 0 : 1.0 / static_cast<double>(frames.size());
    state.counters["median_us"] = Percentile(frames, 0.5);
    state.counters["p95_us"] = Percentile(frames, 0.95);
    state.counters["charges_per_s"] = seconds > 0 ? charges / seconds : 0;
    state.counters["hits_per_s"] = seconds > 0 ? target.hits / seconds : 0;
    state.counters["fighting"] = count > 0 ? fighting * perFrame / count : 0;
    state.counters["ragdolls"] = ragdolls;
    state.counters["broken"] = broken;
    state.counters["provoked"] = provoked;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BotsArmed)->Arg(10)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
