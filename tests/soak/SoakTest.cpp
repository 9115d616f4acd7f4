// The game, booted headless through the start-up every run takes (the SQLite settings store and
// config.json of a fresh data folder, the services, the boot scene), played for a long while by
// a seeded script: running and turning, jumping, going limp and getting up, riding the rail,
// dying and coming back, changing skins and legs. Every simulated second the whole world is
// checked: every transform and body finite, the pools' free lists without repeats, the heap
// and resident memory within a few megabytes of what they were after the first minute; after every respawn
// the number of live objects is back where it was; the rail is ridden and every leg change is
// worn, also across the skin changes after it.
//
// KORVANE_SOAK_SECONDS sets the simulated time (5 minutes unless set), KORVANE_SOAK_SEED the
// script's seed. scripts/soak runs it for an hour under the sanitizers.

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotRagdollPart.h"
#include "actors/bots/BotTreyPart.h"
#include "character/equipment/DefaultLeg.h"
#include "character/equipment/LegsController.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CharacterController.h"
#include "character/player/PlayerDeath.h"
#include "character/player/PlayerTP.h"
#include "content/Bots.h"
#include "content/Content.h"
#include "content/Legs.h"
#include "content/Level.h"
#include "content/Skins.h"
#include "content/Startup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/pool/PoolSystem.h"
#include "health/ExplosionService.h"
#include "health/Health.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"
#include "weapons/projectiles/Explosible.h"
#include "world/zones/AvailableZoneDetectorKinds.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Freed memory waits in the sanitizer's quarantine before it is reused; the default of 256 MB,
// or even 16 MB, reads as growth for many minutes of a run. With 1 MB the quarantine is full
// within the first minute, so what the resident size does after it is the game's own. (Freed
// memory is still caught when it is touched soon after; the other test programs keep the
// default quarantine.)
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=1";
}
// The bytes the program holds allocated now, as the sanitizer's allocator counts them.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace engine;
using namespace Korvane;

namespace {

using C = CharacterThirdPerson;

float EnvNumber(const char* name, float fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtof(text, nullptr) : fallback;
}

size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The bytes of heap the program holds allocated (what it asked for, not the allocator's own
// bookkeeping, nor the sanitizer's).
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class Soak : public ::testing::Test {
public:
    // The bot crowd's pool fills up over the first two minutes (bots blasted and waiting for
    // their removal while new ones spawn); the memory bounds count from then.
    static constexpr float kFirstMinute = 120;
    // The heap the game holds may wander this much after the first minute (a container
    // reaching its next size) without counting as growth.
    static constexpr size_t kHeapSlack = 4u << 20;
    // Resident memory likewise (allocator caches on top of the heap). The sanitizer keeps a
    // record of every distinct call stack that allocates and never frees it, so its own tables
    // grow a little for as long as the script finds new paths through the code: under it the
    // resident size has more room than the game's own heap.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kResidentSlack = 8u << 20;
#else
    static constexpr size_t kResidentSlack = 4u << 20;
#endif
    static constexpr const char* kStorePage = "https://korvane.example/soak";

    void SetUp() override {
        // A fresh data folder with a config.json of its own, as a first run of the game finds it.
        std::ofstream(data / "config.json") << "{ \"storePageUrl\": \"" << kStorePage << "\" }\n";
        Paths::SetPersistentDataPath(data.path());
        content::BootGame(world.world());
        ASSERT_EQ(Services::Current().config().storePageUrl, kStorePage) << "config.json of the data folder";
        for (int frame = 0; frame < 240 && !character; ++frame) {
            world.Frames(1);
            character = world.world().FindFirstObjectOfType<CharacterController>();
        }
        ASSERT_NE(character, nullptr) << "the game scene holds the player";
        ragdoll = character->GetComponentInParent<CharacterRagdollController>();
        health = character->GetComponentInParent<Health>();
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_NE(health, nullptr);
        // Settled at the start, on the boot skin: the count every respawn comes back to.
        Run(2);
        ASSERT_TRUE(std::filesystem::exists(data / "settings.db")) << "the settings live in the SQLite store";
        baselines[Outfit()] = LiveObjects();
        start = Time::time();
    }

    void TearDown() override {
        Paths::SetPersistentDataPath({});
    }

    std::string WornSkin() const {
        Skin* skin = character->currentSkin();
        return skin && skin->Data && skin->Data->ItemTemplate ? skin->Data->ItemTemplate->name() : "";
    }

    // What the player wears: skin and legs can each change how many objects make up the player.
    std::string Outfit() const {
        return WornSkin() + " with " + legs;
    }

    // One frame, then the checks when a simulated second has passed.
    void Step() {
        world.Frames(1);
        if (Time::time() >= nextCheck) {
            nextCheck = Time::time() + 1;
            CheckWorld();
        }
    }
    void Run(float seconds) {
        const float until = Time::time() + seconds;
        while (Time::time() < until - 1e-4f && !broken)
            Step();
    }
    bool RunUntil(const std::function<bool()>& done, float limit) {
        const float until = Time::time() + limit;
        while (Time::time() < until - 1e-4f && !broken) {
            Step();
            if (done()) return true;
        }
        return false;
    }

    void Fail(const std::string& what) {
        ADD_FAILURE() << fmt::format("at {:.1f} s (seed {}, action {}): {}", Time::time(), seed, action,
                                     what);
        broken = true;
    }

    void CheckWorld() {
        std::vector<Transform*> transforms;
        world.world().FindObjectsOfType(transforms, true);
        for (Transform* t : transforms) {
            if (!Finite(t->position()) || !Finite(t->rotation()) || !Finite(t->lossyScale()))
                return Fail(fmt::format("transform of '{}' is not finite", t->gameObject().name()));
        }
        std::vector<Rigidbody*> bodies;
        world.world().FindObjectsOfType(bodies, true);
        checkedTransforms = transforms.size();
        checkedBodies = bodies.size();
        ++checks;
        for (Rigidbody* body : bodies) {
            if (!Finite(body->position()) || !Finite(body->rotation()) || !Finite(body->velocity()) ||
                !Finite(body->angularVelocity()))
                return Fail(fmt::format("body of '{}' is not finite", body->gameObject().name()));
        }
        if (PoolSystem* pools = world.world().FindSystem<PoolSystem>()) {
            for (const auto& [name, free] : pools->freeLists()) {
                std::set<uint64_t> seen(free.begin(), free.end());
                if (seen.size() != free.size())
                    return Fail(fmt::format("the free list of pool '{}' holds a copy twice", name));
            }
        }
        // The log capture keeps every line for tests that read them; the soak reads none, and
        // its lines would count as the game's memory.
        world.log().Clear();
        const float elapsed = Time::time() - start;
        const size_t resident = ResidentBytes();
        const size_t heap = HeapBytes();
        if (elapsed >= kFirstMinute && residentAtFirstMinute == 0) {
            residentAtFirstMinute = resident;
            heapAtFirstMinute = heap;
        }
        peakHeap = std::max(peakHeap, heap);
        if (heapAtFirstMinute && heap > heapAtFirstMinute + kHeapSlack) {
            return Fail(fmt::format("the heap grew from {} KB after the first minute to {} KB",
                                    heapAtFirstMinute >> 10, heap >> 10));
        }
        if (residentAtFirstMinute && resident > residentAtFirstMinute + kResidentSlack) {
            return Fail(fmt::format("resident memory grew from {} MB after the first minute to {} MB",
                                    residentAtFirstMinute >> 20, resident >> 20));
        }
        peakResident = std::max(peakResident, resident);
        CheckCrowd();
    }

    // The bot crowd: the cap's list within the cap, the count (the list plus removals still
    // pending) never below the list, every listed bot out in the world. Every tenth check a
    // lethal blast goes off at the oldest bot, so the crowd keeps dying and coming back.
    void CheckCrowd() {
        using Bots::BotLimiter;
        const auto& listed = BotLimiter::Bots();
        const int count = BotLimiter::CurrentBotsCount.get();
        if (static_cast<int>(listed.size()) > BotLimiter::MaxBotsCount.get() || count < 0 ||
            count < static_cast<int>(listed.size()))
            return Fail(fmt::format("{} bots listed and {} counted under a cap of {}", listed.size(), count,
                                    BotLimiter::MaxBotsCount.get()));
        for (const auto& bot : listed) {
            if (bot && !bot->gameObject().activeInHierarchy())
                return Fail(fmt::format("bot '{}' is listed but back in the pool", bot->gameObject().name()));
        }
        if (checks % 10 == 0 && !listed.empty() && listed.front()) {
            const int bots =
                LayerMask::Layer(content::kBotLayer).value | LayerMask::Layer(content::kBotBoneLayer).value;
            ExplosionService::ExplodeInPostiton(listed.front()->transform().position() + Vector3::up, 3, bots,
                                                4, 1000, ForceMode::VelocityChange);
            ++blasts;
        }
    }

    // Live objects of the scenes: the engine's prototypes (built once per template, the first
    // time a template is asked what it carries) do not count.
    size_t LiveObjects() {
        std::vector<Transform*> transforms;
        world.world().FindObjectsOfType(transforms, true);
        PoolSystem& pools = world.world().System<PoolSystem>();
        size_t prototypes = 0;
        for (Transform* t : transforms) {
            Transform* root = t;
            bool barrel = false;
            for (Transform* up = t; up; up = up->parent()) {
                barrel = barrel || up->GetComponent<Explosible>() ||
                         up->GetComponent<AvailableZoneDetectorDestroy>();
                root = up;
            }
            // The bot crowd comes and goes on its own: its bots, their ragdolled hips and their
            // debris are not the player's; nor are the copies pools make (the blasts, their
            // effects: the free lists are checked above), the barrels the blasts set off or the
            // loose props the play area removes once a blast flings them out of it.
            if (root->gameObject().name() == "[Prototypes]" || root->GetComponent<Bots::BotBehaviour>() ||
                root->GetComponent<Bots::BotRagdollPart>() || root->GetComponent<BotTreyPart>() ||
                pools.IsPooled(root->gameObject()) || barrel)
                ++prototypes;
        }
        return world.world().objectCount() - prototypes;
    }

    // After a respawn: as many live objects as after the first respawn in the same outfit.
    void CheckBaseline() {
        const size_t count = LiveObjects();
        auto [found, added] = baselines.emplace(Outfit(), count);
        if (!added && found->second != count) {
            Fail(fmt::format("{} live objects after a respawn wearing {} instead of {}", count, Outfit(),
                             found->second));
        }
    }

    // ---- The script ------------------------------------------------------------------------

    float Uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(rng);
    }

    void Tap(const char* key) {
        world.input().Press(key);
        Run(0.1f);
        world.input().Release(key);
    }

    // Runs with a key held, turning the camera by a steady mouse motion.
    void RunAndTurn() {
        static const char* keys[] = {"<Keyboard>/w", "<Keyboard>/a", "<Keyboard>/s", "<Keyboard>/d"};
        const char* key = keys[std::uniform_int_distribution<int>(0, 3)(rng)];
        const Vector2 turn(Uniform(-6, 6), Uniform(-1, 1));
        world.input().Press(key);
        const float until = Time::time() + Uniform(0.5f, 3);
        while (Time::time() < until && !broken) {
            world.input().MouseDelta(turn);
            Step();
        }
        world.input().Release(key);
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) Tap("<Keyboard>/space");
    }

    void Jump() {
        Tap("<Keyboard>/space");
        Run(Uniform(0.3f, 1.5f));
    }

    void GoLimp() {
        ragdoll->StartRagdoll();
        Run(Uniform(0.5f, 4));
        ragdoll->StopRagdoll();
        Run(1);
    }

    // From the platform under the rail's start, a jump up catches it; the ride ends at its end.
    void RideRail() {
        GameObject& point = world.Create("soak rail start");
        const Vector3 under = content::LevelLayout::kRailPoints[0];
        point.transform().SetPosition(
            Vector3(under.x, content::LevelLayout::kPlatformTop + 1, under.z + 1.5f));
        PlayerTP::Instance()->Telepotr(&point.transform(), false);
        Run(1.5f);
        Object::Destroy(point);
        world.input().Press("<Keyboard>/w");
        Run(0.3f);
        Tap("<Keyboard>/space");
        world.input().Release("<Keyboard>/w");
        if (RunUntil([&] { return character->StateMachine.IsIn<C::RailedState>(); }, 2)) {
            ++rides;
            RunUntil([&] { return !character->StateMachine.IsIn<C::RailedState>(); }, 8);
        }
        Run(2);
    }

    void DieAndRespawn() {
        // The script may have run the player into the pit already: that death counts the same.
        if (!health->IsDead) {
            // A respawn leaves the player invulnerable for a while, as the game does.
            if (health->IsInvul && !RunUntil([&] { return !health->IsInvul || health->IsDead; }, 15))
                return Fail("still invulnerable long after the respawn");
            if (!health->IsDead) health->Kill();
            if (!health->IsDead) return Fail("killed, the player is not dead");
        }
        if (!RunUntil([&] { return !health->IsDead; }, kRespawnLimit)) {
            auto* death = health->GetComponent<PlayerDeath>();
            Rigidbody* body = character->rigidbody();
            const Vector3 at = body ? body->position() : Vector3::zero;
            ADD_FAILURE() << fmt::format(
                "at {:.1f} s (seed {}): no respawn {} s after a death (the sequence {}, limp {}, the body at "
                "({:.1f}, {:.1f}, {:.1f}) moving at {:.2f} m/s)",
                Time::time(), seed, kRespawnLimit,
                death && death->isDeathProcessing() ? "runs" : "waits for the body to rest",
                ragdoll->IsActive, at.x, at.y, at.z, body ? body->velocity().Magnitude() : 0.0f);
            ++stuckDeaths;
            // Stood up at a spawn point by hand, so that the rest of the session is still checked.
            if (!death) return Fail("the player has no death sequence");
            death->ResetPlayer();
            ragdoll->StopRagdoll();
            PlayerTP::Instance()->MoveToSpawnPoint();
            Run(3);
            return;
        }
        ++respawns;
        // Let what the death left behind (feedback, delayed despawns) run out.
        Run(3);
        CheckBaseline();
    }

    void ChangeSkin() {
        const auto& look =
            content::kSkins[std::uniform_int_distribution<size_t>(0, content::kSkins.size() - 1)(rng)];
        const Template* skin = InventoryController::GetItemS(look.itemId);
        if (!skin) return Fail(fmt::format("the skin '{}' is not in the item databases", look.itemId));
        character->ChangeSkin(skin);
        Run(1);
        if (WornSkin() != look.templateName)
            return Fail(fmt::format("wears '{}' after changing to '{}'", WornSkin(), look.templateName));
        ++skinChanges;
        CheckLegsWorn("after a skin change");
    }

    // The legs the script last fitted are the ones the locomotion runs on, placed on the skin.
    void CheckLegsWorn(const char* when) {
        if (wornLegs.empty()) return;
        auto* slot = character->GetComponent<LegsController>();
        LegsImplant* implant = slot ? slot->Implant.get() : nullptr;
        if (!implant) return Fail(fmt::format("no legs in force {}", when));
        GameObject* copy = slot->_currentLegImplants[0].get();
        std::string worn;
        if (dynamic_cast<DefaultLeg*>(implant) && !copy) {
            worn = content::kDefaultLegs.templateName;
        } else if (copy && implant->transform().IsChildOf(copy->transform())) {
            worn = copy->name();
        }
        if (worn.rfind(wornLegs, 0) != 0)
            return Fail(
                fmt::format("the legs in force {} are '{}', not the '{}' fitted", when, worn, wornLegs));
        ++legChecks;
    }

    void ChangeLegs() {
        const auto& look =
            content::kLegs[std::uniform_int_distribution<size_t>(0, content::kLegs.size() - 1)(rng)];
        const Template* implant = InventoryController::GetItemS(look.itemId);
        if (!implant) return Fail(fmt::format("the legs '{}' are not in the item databases", look.itemId));
        auto* slot = character->GetComponent<LegsController>();
        if (!slot) return Fail("the character has no leg slot");
        slot->SetImplant(implant);
        legs = look.itemId;
        wornLegs = look.templateName;
        Run(1);
        ++legChanges;
        CheckLegsWorn("after the change");
        if (Prefs::GetString(LegsController::_equipedLegs, "") != look.itemId &&
            look.itemId != content::kDefaultLegs.itemId)
            Fail(fmt::format("the stored legs are '{}' after fitting '{}'",
                             Prefs::GetString(LegsController::_equipedLegs, ""), look.itemId));
    }

    // The death sequence waits for the body to rest, fades out and in around the teleport.
    static constexpr float kRespawnLimit = 30;

    // Declared before the world, so that it outlives the store the world keeps open in it.
    engine::testing::TempFolder data{"soak"};
    engine::testing::TestWorld world{static_cast<uint32_t>(EnvNumber("KORVANE_SOAK_SEED", 17))};
    uint32_t seed = static_cast<uint32_t>(EnvNumber("KORVANE_SOAK_SEED", 17));
    std::mt19937 rng{seed};
    CharacterController* character = nullptr;
    CharacterRagdollController* ragdoll = nullptr;
    Health* health = nullptr;

    float start = 0;
    float nextCheck = 0;
    bool broken = false;
    std::string action = "boot";
    // The legs the script last fitted ("as started" until it fits some).
    std::string legs = "the legs it started with";
    // The template of the legs last fitted (none before the first change).
    std::string wornLegs;
    std::map<std::string, size_t> baselines;
    size_t residentAtFirstMinute = 0;
    size_t peakResident = 0;
    size_t heapAtFirstMinute = 0;
    size_t peakHeap = 0;
    int respawns = 0, rides = 0, skinChanges = 0, legChanges = 0, legChecks = 0, checks = 0, stuckDeaths = 0,
        blasts = 0;
    size_t checkedTransforms = 0, checkedBodies = 0;
};

TEST_F(Soak, TheGameSceneHoldsItsInvariantsUnderALongScriptedSession) {
    const float seconds = EnvNumber("KORVANE_SOAK_SECONDS", 300);
    struct Action {
        const char* name;
        int weight;
        void (Soak::*run)();
    };
    const Action actions[] = {
        {"run and turn", 10, &Soak::RunAndTurn},
        {"jump", 4, &Soak::Jump},
        {"go limp", 2, &Soak::GoLimp},
        {"ride the rail", 1, &Soak::RideRail},
        {"die and respawn", 2, &Soak::DieAndRespawn},
        {"change skin", 1, &Soak::ChangeSkin},
        {"change legs", 1, &Soak::ChangeLegs},
    };
    std::vector<int> weights;
    for (const Action& a : actions)
        weights.push_back(a.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::map<std::string, int> counts;
    // Every action once in turn, then at random.
    size_t turn = 0;
    while (Time::time() - start < seconds && !broken) {
        const Action& next = turn < std::size(actions) ? actions[turn++] : actions[pick(rng)];
        action = next.name;
        ++counts[action];
        (this->*next.run)();
    }
    std::string summary;
    for (const auto& [name, count] : counts)
        summary += fmt::format("{} {}, ", name, count);
    std::printf("soak: %.0f simulated s, %s%d rail rides, %d respawns, %d skin and %d leg changes; peak "
                "resident %zu MB\n",
                Time::time() - start, summary.c_str(), rides, respawns, skinChanges, legChanges,
                peakResident >> 20);
    std::string outfits;
    for (const auto& [outfit, count] : baselines)
        outfits += fmt::format("{} objects wearing {}; ", count, outfit);
    std::printf("soak: %d deaths without a respawn\n", stuckDeaths);
    std::printf("soak: %d blasts at the bot crowd\n", blasts);
    std::printf("soak: %d checks, the last over %zu transforms and %zu bodies; %s\n", checks,
                checkedTransforms, checkedBodies, outfits.c_str());
    std::printf(
        "soak: after the first minute resident %zu KB, heap %zu KB; peaks resident %zu KB, heap %zu KB\n",
        residentAtFirstMinute >> 10, heapAtFirstMinute >> 10, peakResident >> 10, peakHeap >> 10);
    EXPECT_GT(respawns, 0);
    EXPECT_GT(rides, 0) << "the rail is ridden";
    EXPECT_GT(skinChanges, 0);
    EXPECT_GT(legChanges, 0);
    EXPECT_GE(legChecks, legChanges) << "every leg change is checked as worn";
}

} // namespace
