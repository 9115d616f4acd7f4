// The game, booted headless through the start-up every run takes (the SQLite settings store and
// config.json of a fresh data folder, the services, the boot scene), played for a long while by
// a seeded script: running and turning, jumping, going limp and getting up, riding the rail,
// dying and coming back, changing skins and legs, and every system of the level in turn: the
// weapons fired, the bots blasted, the titan, the turret mounted and fired, a floor and a wall
// built and taken down again, the picker, the deliveries, the traps and the rewarded ad. Every
// simulated second the whole world is checked: every transform and body finite, the pools'
// free lists without repeats, the bot crowd within its cap, every ragdoll at rest within 5 s
// of what last hit it, the heap and resident memory within a few megabytes of what they were
// after the first minute; after every respawn the number of live objects is back where it
// was; the rail is ridden and every leg change is worn, also across the skin changes after it.
//
// KORVANE_SOAK_SECONDS sets the simulated time (5 minutes unless set), KORVANE_SOAK_SEED the
// script's seed. scripts/soak runs it for an hour under the sanitizers.

#include "actors/bots/BotBehaviour.h"
#include "actors/bots/BotLimiter.h"
#include "actors/bots/BotRagdollPart.h"
#include "actors/bots/BotTreyPart.h"
#include "actors/mech/MechSpider.h"
#include "actors/titans/TitanController.h"
#include "character/animation/PlayerAimController.h"
#include "character/equipment/DefaultLeg.h"
#include "character/equipment/LegsController.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/locomotion/CharacterRagdollController.h"
#include "character/player/CharacterController.h"
#include "character/player/CurrentPlayerInstance.h"
#include "character/player/PlayerDeath.h"
#include "character/player/PlayerTP.h"
#include "content/Bots.h"
#include "content/Building.h"
#include "content/Content.h"
#include "content/Legs.h"
#include "content/Level.h"
#include "content/LevelMechanisms.h"
#include "content/Skins.h"
#include "content/Startup.h"
#include "content/Titans.h"
#include "content/Traps.h"
#include "content/Turret.h"
#include "engine/camera/PanTilt.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AdService.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/pool/PoolSystem.h"
#include "engine/render/Decal.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "health/ExplosionService.h"
#include "health/Health.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "interface/ads/AdsInit.h"
#include "interface/ads/offers/RewardedButton.h"
#include "interface/inventory/SelectableItemDefault.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"
#include "weapons/AbstractWeapon.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/projectiles/Explosible.h"
#include "world/building/BTS_Controller.h"
#include "world/building/BTS_Object.h"
#include "world/building/BuildingTool.h"
#include "world/traps/TrapSaw.h"
#include "world/turret/Turret.h"
#include "world/turret/TurretShooting.h"
#include "world/zones/AvailableZoneDetectorKinds.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <map>
#include <memory>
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

// The program's anonymous resident memory: the heap with the allocator's caches, thread stacks
// and, under the sanitizer, its shadow and bookkeeping; not the pages of the program's own code
// and libraries read from disk. Those are no memory the game holds: the sanitizer's binary is
// half a gigabyte, some 200 MB of it resident, growing by megabytes as the script first reaches
// some code path and shrinking when the kernel takes clean pages back, so counted in they read
// as growth (or hide it) with no allocation behind it.
size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0, shared = 0;
    int read = std::fscanf(statm, "%lu %lu %lu", &size, &resident, &shared);
    std::fclose(statm);
    return read == 3 && resident >= shared ? (resident - shared) * static_cast<size_t>(sysconf(_SC_PAGESIZE))
                                           : 0;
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
    // The heap at equal contents may wander this much after the first minute (a container
    // reaching its next size) without counting as growth.
    static constexpr size_t kHeapSlack = 4u << 20;
    // Resident memory likewise (allocator caches on top of the heap). The sanitizer keeps a
    // record of every distinct call stack that allocates and never frees it, so its own tables
    // grow a little for as long as the script finds new paths through the code (some 37 000
    // stacks, 8 MB, by the end of the first minute, then a few hundred more a minute): under it
    // the resident size has more room than the game's own heap.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kResidentSlack = 8u << 20;
#else
    static constexpr size_t kResidentSlack = 4u << 20;
#endif
    static constexpr const char* kStorePage = "https://korvane.example/soak";

    void SetUp() override {
        // A fresh data folder with a config.json of its own, as a first run of the game finds it.
        // Ad units of the simulated ad service, so that the rewarded offer and the ad breaks run.
        std::ofstream(data / "config.json")
            << "{ \"storePageUrl\": \"" << kStorePage
            << "\", \"ads\": { \"interstitialUnitId\": \"0123456789abcdef\", \"rewardedUnitId\": "
               "\"fedcba9876543210\", \"breakEverySeconds\": 240, \"breakEverySecondsAfterFive\": 240 } }\n";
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
        playerRoot = &character->transform();
        while (playerRoot->parent())
            playerRoot = playerRoot->parent();
        std::vector<Transform*> transforms;
        world.world().FindObjectsOfType(transforms, true);
        for (Transform* t : transforms)
            if (!t->parent() && t != playerRoot) levelRoots.insert(t);
        ASSERT_TRUE(std::filesystem::exists(data / "settings.db")) << "the settings live in the SQLite store";
        baselines[Outfit()] = LiveObjects();
        start = Now();
        Building::BTS_Controller::OnBuild->Add(
            [this](Transform* placed) { built.emplace_back(&placed->gameObject()); });
    }

    void TearDown() override {
        Paths::SetPersistentDataPath({});
    }

    std::string WornSkin() const {
        Skin* skin = character->currentSkin();
        return skin && skin->Data && skin->Data->ItemTemplate ? skin->Data->ItemTemplate->name() : "";
    }

    std::string WeaponInHand() const {
        auto* slot = CharacterWeaponController::OfPlayer();
        return slot && slot->Weapon && slot->Weapon->Data ? slot->Weapon->Data->ItemId : "no weapon";
    }

    // What the player wears and holds: skin, legs and weapon can each change how many objects
    // make up the player.
    std::string Outfit() const {
        return WornSkin() + " with " + legs + " holding " + WeaponInHand();
    }

    // The script's clock: real frames, not game time, which an ad break stops and the time gun
    // slows.
    static float Now() {
        return Time::unscaledTime();
    }

    // One frame, then the checks when a simulated second has passed.
    void Step() {
        world.Frames(1);
        WatchRagdollTouches();
        if (Now() >= nextCheck) {
            nextCheck = Now() + 1;
            CheckWorld();
        }
    }
    void Run(float seconds) {
        const float until = Now() + seconds;
        while (Now() < until - 1e-4f && !broken)
            Step();
    }
    bool RunUntil(const std::function<bool()>& done, float limit) {
        const float until = Now() + limit;
        while (Now() < until - 1e-4f && !broken) {
            Step();
            if (done()) return true;
        }
        return false;
    }

    void Fail(const std::string& what) {
        ADD_FAILURE() << fmt::format("at {:.1f} s (seed {}, action {}): {}", Now(), seed, action, what);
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
        const float elapsed = Now() - start;
        const size_t resident = ResidentBytes();
        const size_t heap = HeapBytes();
        if (elapsed >= kFirstMinute && warmedUp && residentAtFirstMinute == 0) {
            residentAtFirstMinute = resident;
            heapAtFirstMinute = heap;
            objectsAtFirstMinute = ObjectsByRoot();
        }
        peakHeap = std::max(peakHeap, heap);
        // The heap follows the crowd (a bot with its debris is a megabyte or so, and the crowd
        // is anywhere from a few bots to its cap with the dead waiting for removal), so it is
        // compared at equal contents: with as many objects in the world as at an earlier check
        // after the first minute, the heap is within the slack of the least it was then.
        if (heapAtFirstMinute) {
            const size_t objects = world.world().objectCount();
            auto [least, fresh] = heapAtObjects.emplace(objects, heap);
            if (!fresh && heap > least->second + kHeapSlack) {
                return Fail(fmt::format("the heap is {} KB with {} objects in the world, {} KB at least when "
                                        "there were as many before;{}",
                                        heap >> 10, objects, least->second >> 10, ObjectsGrown()));
            }
            least->second = std::min(least->second, heap);
            fewestObjects = std::min(fewestObjects, objects);
            mostObjects = std::max(mostObjects, objects);
            ++heapComparisons;
        }
        // The allocator keeps the pages of the heap's highest point: a bigger crowd or a fuller
        // pool than any before raises the resident size for good with nothing leaked (the heap
        // itself is held to equal contents above). What the resident size may not do is grow
        // past that.
        if (heapAtFirstMinute)
            heapPeakAfterFirstMinute = std::max({heapPeakAfterFirstMinute, heapAtFirstMinute, heap});
        const size_t heapPeakGrowth = heapPeakAfterFirstMinute - heapAtFirstMinute;
        if (residentAtFirstMinute && resident > residentAtFirstMinute + heapPeakGrowth + kResidentSlack) {
            return Fail(fmt::format("resident memory grew from {} MB after the first minute to {} MB, the "
                                    "heap's highest point by {} KB;{}",
                                    residentAtFirstMinute >> 20, resident >> 20, heapPeakGrowth >> 10,
                                    ObjectsGrown()));
        }
        peakResident = std::max(peakResident, resident);
        CheckCrowd();
        if (!broken) CheckRagdolls();
    }

    // What hits a lying body between two checks and is gone by the next, seen frame by frame:
    // the traps' blades (the saw on its rail, the mace) pass through it and throw its bones
    // without a hit its bones count (on a dead bot none is), and the debris of a broken bot it
    // lies on goes home from under it, dropping the bones that rested there. Either is that
    // body's latest hit when it happens.
    void WatchRagdollTouches() {
        std::vector<RagdollController*> ragdolls;
        world.world().FindObjectsOfType(ragdolls);
        std::vector<std::pair<const RagdollController*, std::vector<Bounds>>> down;
        for (RagdollController* ragdoll : ragdolls) {
            if (!ragdoll->IsActive) continue;
            std::vector<Bounds> bones;
            for (const auto& part : ragdoll->RagdollParts())
                if (Collider* shape = part ? part->collider() : nullptr; shape && shape->enabled())
                    bones.push_back(shape->bounds());
            down.emplace_back(ragdoll, std::move(bones));
        }
        std::map<const ::BotTreyPart*, Bounds> debris;
        std::vector<::BotTreyPart*> flying;
        world.world().FindObjectsOfType(flying);
        for (::BotTreyPart* part : flying)
            if (Collider* shape = part->GetComponent<Collider>(); shape && shape->enabled())
                debris.emplace(part, shape->bounds());
        if (!down.empty()) {
            std::vector<Bounds> strikers;
            std::vector<TrapSaw*> saws;
            world.world().FindObjectsOfType(saws);
            for (TrapSaw* saw : saws)
                if (Collider* blade = saw->GetComponent<Collider>()) strikers.push_back(blade->bounds());
            for (const auto& [part, was] : debrisOut)
                if (!debris.count(part)) strikers.push_back(was);
            const float now = Time::time();
            for (Bounds striker : strikers) {
                striker.Expand(2 * kTouchMargin);
                for (const auto& [ragdoll, bones] : down)
                    for (const Bounds& bone : bones)
                        if (bone.Intersects(striker)) touchedAt[ragdoll] = now;
            }
        }
        debrisOut = std::move(debris);
    }

    // Every ragdoll down (the player's and the bots') is at rest within 5 s of the last thing
    // that hit it: the damage its bones took, the script's own blasts and shots, its fall, or
    // a blade or vanishing debris (watched every frame above).
    // A grabbed one is held, not at rest.
    void CheckRagdolls() {
        std::vector<RagdollController*> ragdolls;
        world.world().FindObjectsOfType(ragdolls);
        const float now = Time::time();
        // What pushes a body about without damaging it: the mech spider's stepping legs, the
        // trampoline, the fan, the lift, the player running into it and the other bots. A
        // ragdoll within their reach is being hit.
        struct Reach {
            Vector3 at;
            float radius;
        };
        std::vector<Reach> pushers = {{content::TrapsLayout::kTrampoline, 3},
                                      {content::TrapsLayout::kFan, 6},
                                      {content::TrapsLayout::kLift, 3}};
        std::vector<MechSpider*> mechs;
        world.world().FindObjectsOfType(mechs);
        for (MechSpider* mech : mechs)
            pushers.push_back({mech->transform().position(), 6});
        // (The player's own capsule stays with its ragdoll: that one only counts for the others.)
        const Reach runner{character->rigidbody() ? character->rigidbody()->position() : Vector3(0, -1e6f, 0),
                           2.5f};
        // And the other bots, standing or down: a pile of bodies shoves itself about.
        std::vector<std::pair<const GameObject*, Vector3>> others;
        for (RagdollController* other : ragdolls) {
            Rigidbody* hips = other->Hips();
            others.emplace_back(&other->gameObject(),
                                hips ? hips->position() : other->transform().position());
        }
        auto pushed = [&](const RagdollController& ragdoll) {
            for (const auto& part : ragdoll.RagdollParts()) {
                Rigidbody* body = part ? part->rigidbody() : nullptr;
                if (!body) continue;
                for (const auto& [owner, at] : others)
                    if (owner != &ragdoll.gameObject() && (body->position() - at).Magnitude() < 1.5f)
                        return true;
                for (const Reach& reach : pushers) {
                    Vector3 off = body->position() - reach.at;
                    off.y = 0;
                    if (off.Magnitude() < reach.radius) return true;
                }
                if (&ragdoll != this->ragdoll && (body->position() - runner.at).Magnitude() < runner.radius)
                    return true;
            }
            return false;
        };
        // A ragdoll may get up and fall again between two checks (a bot getting up into the
        // crate beside it): that fall is its latest hit, so each start is heard as it happens.
        for (RagdollController* ragdoll : ragdolls) {
            Ref<RagdollController>& known = watchedRagdolls[ragdoll];
            if (known) continue;
            known = Ref<RagdollController>(ragdoll);
            ragdoll->OnActivate().Add(
                [starts = ragdollStarts, ragdoll] { (*starts)[ragdoll] = Time::time(); });
        }
        std::map<const RagdollController*, float> stillDown;
        for (RagdollController* ragdoll : ragdolls) {
            if (!ragdoll->IsActive || ragdoll->isGrabbed()) continue;
            auto known = downSince.find(ragdoll);
            const float since = known == downSince.end() ? now : known->second;
            stillDown[ragdoll] = since;
            if (pushed(*ragdoll)) {
                stillDown[ragdoll] = now;
                continue;
            }
            const auto started = ragdollStarts->find(ragdoll);
            const auto touched = touchedAt.find(ragdoll);
            const float lastHit = std::max({since, ragdoll->LastDamageTime, lastDisturbance,
                                            started == ragdollStarts->end() ? 0.0f : started->second,
                                            touched == touchedAt.end() ? 0.0f : touched->second});
            if (now - lastHit <= kRagdollRest) continue;
            float fastest = 0;
            for (const auto& part : ragdoll->RagdollParts()) {
                Rigidbody* body = part ? part->rigidbody() : nullptr;
                if (body && !body->isKinematic() && !body->IsSleeping())
                    fastest = std::max(fastest, body->velocity().Magnitude());
            }
            if (fastest <= kRestSpeed) {
                ++ragdollsAtRest;
                continue;
            }
            // Reported once while it stays down, and the session goes on: the hour shows how
            // often it happens.
            if (!restless.insert(ragdoll).second) continue;
            ++restlessRagdolls;
            const Vector3 at =
                ragdoll->Hips() ? ragdoll->Hips()->position() : ragdoll->transform().position();
            if (restlessRagdolls <= 10)
                ADD_FAILURE() << fmt::format("at {:.1f} s (seed {}, action {}): the ragdoll of '{}' at "
                                             "({:.1f}, {:.1f}, {:.1f}) still moves "
                                             "at {:.2f} m/s {:.1f} s after its last hit",
                                             Now(), seed, action, ragdoll->gameObject().name(), at.x, at.y,
                                             at.z, fastest, now - lastHit);
        }
        for (auto it = restless.begin(); it != restless.end();)
            it = stillDown.count(*it) ? std::next(it) : restless.erase(it);
        for (auto it = touchedAt.begin(); it != touchedAt.end();)
            it = stillDown.count(it->first) ? std::next(it) : touchedAt.erase(it);
        downSince = std::move(stillDown);
    }

    // Every object of the world, active or not, by the name of its root object.
    std::map<std::string, int> ObjectsByRoot() {
        std::vector<Transform*> transforms;
        world.world().FindObjectsOfType(transforms, true);
        std::map<std::string, int> byRoot;
        for (Transform* t : transforms) {
            Transform* root = t;
            while (root->parent())
                root = root->parent();
            ++byRoot[root->gameObject().name()];
        }
        return byRoot;
    }

    // The roots with more objects under them than after the first minute, to say what grew.
    std::string ObjectsGrown() {
        std::string grown;
        for (const auto& [name, now] : ObjectsByRoot()) {
            const auto was = objectsAtFirstMinute.find(name);
            const int before = was == objectsAtFirstMinute.end() ? 0 : was->second;
            if (now > before) grown += fmt::format(" '{}' {} objects (was {})", name, now, before);
        }
        return grown.empty() ? " no more objects than then" : " more objects under" + grown;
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
            Disturb();
            ++blasts;
        }
    }

    // Live objects of the scenes: the engine's prototypes (built once per template, the first
    // time a template is asked what it carries) do not count.
    // `byRoot` gets the counted objects by the name of their root object.
    size_t LiveObjects(std::map<std::string, int>* byRoot = nullptr) {
        std::vector<Transform*> transforms;
        world.world().FindObjectsOfType(transforms, true);
        PoolSystem& pools = world.world().System<PoolSystem>();
        size_t prototypes = 0;
        for (Transform* t : transforms) {
            Transform* root = t;
            bool barrel = false, pooled = false, loose = false;
            for (Transform* up = t; up; up = up->parent()) {
                barrel = barrel || up->GetComponent<Explosible>() ||
                         up->GetComponent<AvailableZoneDetectorDestroy>();
                pooled = pooled || pools.IsPooled(up->gameObject());
                if (auto* body = up->GetComponent<Rigidbody>(); body && !body->isKinematic()) loose = true;
                root = up;
            }
            // The bot crowd comes and goes on its own: its bots, their ragdolled hips and their
            // debris are not the player's; nor are the copies pools make (the blasts, their
            // effects, the picker's item buttons: the free lists are checked above), the barrels
            // the blasts set off or the loose props of the level, which the blasts, the
            // deliveries and the play area take away.
            // The level's own furniture comes and goes with its mechanisms (the black hole's
            // charge, the gate, the review prompt): what is counted is the player and whatever
            // the session leaves beside the level.
            // Nor are the shot marks and sparks the guns keep in rings of their own (as many as
            // the ring holds, for as long as the gun is held).
            // Nor the skeleton a training dummy drops when it falls (its hips leave the dummy
            // for the scene's top level, and stay there while it lies dead).
            const RagdollPart* bone = root->GetComponent<RagdollPart>();
            const bool dummy = bone && bone->ragdollController() && bone->ragdollController() != ragdoll;
            const bool mark = root->GetComponent<Decal>() || root->GetComponent<ParticleSystem>();
            const bool player = root == playerRoot;
            if (mark || dummy || root->gameObject().name() == "[Prototypes]" ||
                root->GetComponent<Bots::BotBehaviour>() || root->GetComponent<Bots::BotRagdollPart>() ||
                root->GetComponent<BotTreyPart>() || pooled || barrel || (loose && !player) ||
                (!player && levelRoots.count(root))) {
                ++prototypes;
            } else if (byRoot) {
                ++(*byRoot)[root->gameObject().name()];
            }
        }
        return world.world().objectCount() - prototypes;
    }

    // After a respawn: no more live objects than after the first respawn in the same outfit.
    // Fewer is no leak (a one-shot the session spent), and the count goes on from there.
    void CheckBaseline() {
        std::map<std::string, int> byRoot;
        const size_t count = LiveObjects(&byRoot);
        auto [found, added] = baselines.emplace(Outfit(), count);
        auto [roots, first] = baselineRoots.emplace(Outfit(), byRoot);
        if (!added && count < found->second) {
            found->second = count;
            roots->second = byRoot;
        } else if (!added && found->second != count) {
            // The roots whose object counts differ from the first respawn's, to say what was left.
            std::string differ;
            std::map<std::string, int> both = roots->second;
            for (const auto& [name, n] : byRoot)
                both.emplace(name, 0);
            for (const auto& [name, was] : both) {
                const int now = byRoot.count(name) ? byRoot.at(name) : 0;
                if (now != was) differ += fmt::format(" '{}' {} (was {})", name, now, was);
            }
            Fail(fmt::format("{} live objects after a respawn wearing {} instead of {}:{}", count, Outfit(),
                             found->second, differ));
        }
    }

    // ---- The script ------------------------------------------------------------------------

    // What the script does that may throw a ragdoll about: the ragdoll check counts from here.
    void Disturb() {
        lastDisturbance = Time::time();
    }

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
        const float until = Now() + Uniform(0.5f, 3);
        while (Now() < until && !broken) {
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

    // With the key, as a player does: it does nothing where the game turns it off (seated at
    // the turret, riding the titan).
    void GoLimp() {
        Disturb();
        Tap("<Keyboard>/z");
        Run(Uniform(0.5f, 4));
        if (ragdoll->IsActive) Tap("<Keyboard>/z");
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
            if (broken) return;
            auto* death = health->GetComponent<PlayerDeath>();
            Rigidbody* body = character->rigidbody();
            const Vector3 at = body ? body->position() : Vector3::zero;
            ADD_FAILURE() << fmt::format(
                "at {:.1f} s (seed {}): no respawn {} s after a death (the sequence {}, limp {}, the body at "
                "({:.1f}, {:.1f}, {:.1f}) moving at {:.2f} m/s, time scale {})",
                Now(), seed, kRespawnLimit,
                death && death->isDeathProcessing() ? "runs" : "waits for the body to rest",
                ragdoll->IsActive, at.x, at.y, at.z, body ? body->velocity().Magnitude() : 0.0f,
                Time::timeScale());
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
        // Let what the death left behind (feedback, delayed despawns) run out; a body knocked
        // down again meanwhile is counted once it stands.
        Run(3);
        // (The ragdoll's stop is staged: the skeleton is back under the player a little after.)
        if (!RunUntil(
                [&] {
                    return !ragdoll->IsActive &&
                           (!ragdoll->Hips() || ragdoll->Hips()->transform().IsChildOf(*playerRoot));
                },
                10))
            return;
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

    // ---- Every system of the level in turn ---------------------------------------------------

    // Sets the player down at `at` (the body's centre) and lets it land.
    void Place(const Vector3& at, float settle = 0.5f) {
        Rigidbody* body = character->rigidbody();
        if (!body || health->IsDead) return;
        body->SetPosition(at);
        body->SetVelocity(Vector3::zero);
        Run(settle);
    }

    // A weapon of the item records into the hands, fired in bursts at what is ahead.
    void FireWeapons() {
        static const char* kWeapons[] = {"pistol",          "rifle",       "shotgun",  "rocketLauncher",
                                         "grenadeLauncher", "fireworkGun", "spawnGun", "mineThrower",
                                         "grabHand",        "timeGun",     "toolGun"};
        // The first time round every weapon in turn, so that their pools are filled before the
        // memory counts; then one at random.
        if (weaponBursts == 0) {
            for (size_t i = 1; i < std::size(kWeapons) && !broken; ++i)
                FireWeapon(kWeapons[i]);
            return FireWeapon(kWeapons[0]);
        }
        FireWeapon(kWeapons[std::uniform_int_distribution<size_t>(0, std::size(kWeapons) - 1)(rng)]);
    }

    void FireWeapon(const char* id) {
        auto* record = dynamic_cast<WeaponData*>(InventoryController::GetItemDataS(id));
        if (!record) return Fail(fmt::format("the weapon '{}' is not in the item databases", id));
        if (health->IsDead) return;
        record->Select();
        Run(0.3f);
        if (WeaponInHand() != id)
            return Fail(fmt::format("holds '{}' after choosing '{}'", WeaponInHand(), id));
        for (int burst = std::uniform_int_distribution<int>(1, 3)(rng); burst > 0 && !broken; --burst) {
            // Every shot of the burst may throw what it hits, and a check may fall within it.
            world.input().Press("<Keyboard>/leftCtrl");
            const float until = Now() + Uniform(0.2f, 1.5f);
            while (Now() < until - 1e-4f && !broken) {
                Disturb();
                Step();
            }
            world.input().Release("<Keyboard>/leftCtrl");
            Disturb();
            Run(Uniform(0.3f, 1));
        }
        ++weaponBursts;
        Run(1);
        Disturb();
    }

    // The crowd: a blast at a bot chosen at random, lethal or not.
    void BlastBots() {
        const auto& listed = Bots::BotLimiter::Bots();
        if (listed.empty()) return Run(1);
        const auto& bot = listed[std::uniform_int_distribution<size_t>(0, listed.size() - 1)(rng)];
        if (!bot) return Run(1);
        const int bots =
            LayerMask::Layer(content::kBotLayer).value | LayerMask::Layer(content::kBotBoneLayer).value;
        ExplosionService::ExplodeInPostiton(bot->transform().position() + Vector3::up, 3, bots, Uniform(2, 8),
                                            std::uniform_int_distribution<int>(0, 1)(rng) ? 1000 : 20,
                                            ForceMode::VelocityChange);
        Disturb();
        ++blasts;
        Run(Uniform(1, 3));
    }

    // Onto the walking titan by its boarding pad, walked about, up into the high hover and
    // slammed down, a blow, and off again with Exit.
    void RideTitan() {
        GameObject* object = GameObject::Find("Titan");
        auto* titan = object ? object->GetComponent<Korvane::TitanController>() : nullptr;
        if (!titan) return Fail("the game scene has no walking titan");
        // Its landing from the high hover is a blast that throws the bodies lying about the
        // training yard: the script's own hit, like its shots, wherever the titan comes down.
        if (!titanLandingHeard) {
            titanLandingHeard = true;
            titan->SFall().OnStopAction.Add([this] { Disturb(); });
        }
        const Vector3 pad = titan->transform().TransformPoint(content::TitansLayout::kBoardingPad);
        Place(Vector3(pad.x, 1, pad.z) + (pad - titan->transform().position()).Normalized() * 2.5f);
        auto riding = [&] {
            return CurrentPlayerInstance::Instance() == titan->GetComponent<CurrentPlayerInstance>();
        };
        world.input().Press("<Keyboard>/w");
        const bool boarded = RunUntil([&] { return riding() || health->IsDead; }, 4);
        if (!boarded || !riding()) {
            world.input().Release("<Keyboard>/w");
            return;
        }
        Run(Uniform(0.5f, 2));
        world.input().Release("<Keyboard>/w");
        Tap("<Keyboard>/space");
        Run(1.2f);
        Tap("<Keyboard>/space");
        Run(1.5f);
        Tap("<Keyboard>/leftCtrl");
        Disturb();
        Run(1.5f);
        Tap("<Keyboard>/j");
        Run(1);
        ++titanRides;
    }

    // Into the turret's seat, the guns fired at the crowd below for a while, and off again.
    void MountTurret() {
        auto* turret = world.world().FindFirstObjectOfType<::Turret>();
        if (!turret) return Fail("the game scene has no turret");
        auto* shooting = turret->GetComponent<TurretShooting>();
        Place(content::TurretLayout::kSeatVolume + Vector3(0, 0, -1.5f));
        world.input().Press("<Keyboard>/w");
        const bool seated = RunUntil([&] { return turret->isActivated || health->IsDead; }, 4);
        world.input().Release("<Keyboard>/w");
        if (!seated || !turret->isActivated) return;
        ++turretRides;
        Run(1);
        world.input().Press("<Keyboard>/leftCtrl");
        const float until = Now() + Uniform(1, 4);
        while (Now() < until && !broken) {
            // The view follows the nearest bot, as a player's would.
            Bots::BotBehaviour* target = nullptr;
            float best = 1e9f;
            for (const auto& bot : Bots::BotLimiter::Bots()) {
                if (!bot) continue;
                const float d = (bot->transform().position() - content::TurretLayout::kTower).Magnitude();
                if (d > 6 && d < best) target = bot.get(), best = d;
            }
            if (target && shooting && shooting->_turretCamera) {
                auto* panTilt = shooting->_turretCamera->GetComponent<PanTilt>();
                const Vector3 from = shooting->_turretCamera->transform().position();
                const Vector3 to = target->transform().position() + Vector3::up - from;
                if (panTilt) {
                    panTilt->panAxis.SetValue(std::atan2(to.x, to.z) * Mathf::Rad2Deg);
                    panTilt->tiltAxis.SetValue(std::atan2(-to.y, std::hypot(to.x, to.z)) * Mathf::Rad2Deg);
                }
            }
            Step();
        }
        world.input().Release("<Keyboard>/leftCtrl");
        Disturb();
        Tap("<Keyboard>/j");
        Run(1.5f);
        if (turret->isActivated) Fail("still in the turret after the exit key");
    }

    // Build mode from its button: a floor on the foundation pad and a wall snapped onto it, then
    // both taken down with the delete key, and out again. What the delete misses is removed by
    // hand, so that the level does not fill up over the hour.
    void Build() {
        auto* tool = dynamic_cast<Building::BuildingTool*>(Building::BTS_Controller::Instance());
        if (!tool) return Fail("the game scene has no building tool");
        if (health->IsDead) return;
        built.clear();
        auto look = [&](const Vector3& from, float pan, float tilt) {
            if (tool->_camera) tool->_camera->transform().SetPosition(from);
            if (tool->_cameraPanTilt) {
                tool->_cameraPanTilt->panAxis.value = pan;
                tool->_cameraPanTilt->tiltAxis.value = tilt;
            }
            Run(0.5f);
        };
        Building::BTS_Controller::EnableWIthCameraS();
        look(Vector3(content::kPadX + Uniform(-1, 1), 8, content::kPadZ - 4), 0, 60);
        Building::BTS_Controller::SetObjectS(InventoryController::GetItemS("prop_floor"));
        Run(0.1f);
        Tap("<Keyboard>/f");
        if (!built.empty() && built[0]) {
            const Vector3 floor = built[0]->transform().position();
            Building::BTS_Controller::SetObjectS(InventoryController::GetItemS("prop_wall"));
            look(floor + Vector3(0, 6, -3.5f), 0, 60);
            Tap("<Keyboard>/f");
        }
        // Newest first: the wall faced from 5 m, then the floor from above.
        for (size_t i = built.size(); i-- > 0;) {
            GameObject* piece = built[i].get();
            if (!piece) continue;
            const Vector3 at = piece->transform().position();
            if (i == 0) {
                look(at + Vector3(0, 6, -3.5f), 0, 60);
            } else {
                look(at - piece->transform().forward() * 5, piece->transform().eulerAngles().y, 0);
            }
            Tap("<Keyboard>/x");
        }
        Tap("<Keyboard>/j");
        if (Building::BTS_Controller::IsFullEnabled()) Building::BTS_Controller::ExitS();
        piecesBuilt += static_cast<int>(built.size());
        for (const Ref<GameObject>& piece : built) {
            if (!piece) {
                ++piecesDeleted;
            } else {
                Object::Destroy(*piece);
            }
        }
        built.clear();
        Run(1);
    }

    // The picker from one of its HUD buttons: an item of the open tab chosen, build mode left
    // again if a prop put the player into it, the window closed.
    void Pick() {
        if (health->IsDead) return;
        std::vector<Button*> buttons;
        world.world().FindObjectsOfType(buttons);
        std::vector<Button*> openers;
        Button* close = nullptr;
        for (Button* button : buttons) {
            if (button->gameObject().name() == "Open") openers.push_back(button);
            if (button->gameObject().name() == "Close" && button->transform().parent() &&
                button->transform().parent()->gameObject().name() == "PickerWindow")
                close = button;
        }
        if (openers.empty()) return Fail("the HUD has no picker buttons");
        openers[std::uniform_int_distribution<size_t>(0, openers.size() - 1)(rng)]->Press();
        Run(0.5f);
        std::vector<UI::SelectableItemDefault*> items;
        world.world().FindObjectsOfType(items);
        std::vector<UI::SelectableItemDefault*> open;
        for (auto* item : items)
            if (item->isInteractable() && item->itemData()) open.push_back(item);
        if (open.empty()) return Fail("the picker shows no item that can be chosen");
        open[std::uniform_int_distribution<size_t>(0, open.size() - 1)(rng)]->Select();
        ++picks;
        Run(1);
        if (Building::BTS_Controller::IsFullEnabled()) {
            Tap("<Keyboard>/j");
            if (Building::BTS_Controller::IsFullEnabled()) Building::BTS_Controller::ExitS();
        }
        if (close && close->gameObject().activeInHierarchy()) close->Press();
        Run(0.5f);
    }

    // One delivery crate left into the bay (the gate opens after the last), else the turret's
    // ammunition crate into its refill bay.
    void Deliver() {
        using M = content::MechanismsLayout;
        for (int i = 1; i <= M::kDeliveries; ++i) {
            GameObject* crate = GameObject::Find("DeliveryCrate" + std::to_string(i));
            Rigidbody* body = crate ? crate->GetComponent<Rigidbody>() : nullptr;
            if (!body) continue;
            body->SetPosition(M::kBay + Vector3(0, 2, 0));
            body->SetVelocity(Vector3::zero);
            ++deliveries;
            Run(2);
            return AnswerReviewPrompt();
        }
        GameObject* ammo = GameObject::Find("AmmoCrate");
        if (Rigidbody* body = ammo ? ammo->GetComponent<Rigidbody>() : nullptr) {
            body->SetPosition(content::TurretLayout::kRefillBay + Vector3(0, 2, 0));
            body->SetVelocity(Vector3::zero);
            ++deliveries;
        }
        Run(2);
    }

    // The review prompt opens once the delivery task is done: answered "Later" (or "Rate"), it
    // closes and is gone for good.
    void AnswerReviewPrompt() {
        if (!RunUntil([] { return GameObject::Find("ReviewPrompt") != nullptr; }, 2)) return;
        Run(1.5f);
        const char* answer = std::uniform_int_distribution<int>(0, 1)(rng) ? "LaterButton" : "RateButton";
        GameObject* button = GameObject::Find(answer);
        if (!button || !button->GetComponent<Button>()) return Fail("the review prompt has no buttons");
        button->GetComponent<Button>()->Press();
        if (!RunUntil([] { return GameObject::Find("ReviewPrompt") == nullptr; }, 4))
            return Fail(fmt::format("the review prompt stays open after '{}'", answer));
        ++reviewAnswers;
    }

    // The trampoline from above, then the walkway past the saw and under the mace.
    void PlayTraps() {
        using T = content::TrapsLayout;
        Place(T::kTrampoline + Vector3(0, 3, 0), 2);
        Place(Vector3(T::kWalkwayX, 1, T::kWalkwayStartZ + 0.5f));
        world.input().Press("<Keyboard>/w");
        RunUntil(
            [&] { return health->IsDead || character->rigidbody()->position().z > T::kMacePivot.z + 1.5f; },
            6);
        world.input().Release("<Keyboard>/w");
        Disturb();
        ++trapRuns;
        Run(1);
    }

    // The rewarded offer, when an ad is ready and the offer shows: pressed, the simulated ad
    // watched to its end.
    void WatchAd() {
        auto* offer = world.world().FindFirstObjectOfType<RewardedButton>(true);
        auto* ads = dynamic_cast<SimulatedAdService*>(&Services::Current().ads());
        if (!offer || !ads) return Fail("the game scene has no rewarded offer on the simulated ad service");
        if (!offer->gameObject().activeInHierarchy() || !offer->_button ||
            !Network::AdsInit::IsRewardedReady.get())
            return Run(1);
        offer->_button->Press();
        if (RunUntil([&] { return !ads->IsShowing(); }, 20)) ++adsWatched;
        Run(0.5f);
    }

    // Back to the start between the systems, so that the running and the rail start from there.
    void BackToStart() {
        if (!health->IsDead) PlayerTP::Instance()->MoveToSpawnPoint();
        Run(1.5f);
    }

    // The death sequence waits for the body to rest, fades out and in around the teleport.
    static constexpr float kRespawnLimit = 30;
    // How long after its last hit a ragdoll may still move, and how slow counts as at rest.
    static constexpr float kRagdollRest = 5;
    static constexpr float kRestSpeed = 0.5f;
    // How near a blade or a piece of debris comes to a bone's box to count as touching it (m).
    static constexpr float kTouchMargin = 0.1f;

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
    // The titan's landings are heard from the first ride on.
    bool titanLandingHeard = false;
    std::string action = "boot";
    // The legs the script last fitted ("as started" until it fits some).
    std::string legs = "the legs it started with";
    // The template of the legs last fitted (none before the first change).
    std::string wornLegs;
    std::map<std::string, size_t> baselines;
    // The roots of the scene as it started, but the player's.
    std::set<const Transform*> levelRoots;
    const Transform* playerRoot = nullptr;
    std::map<std::string, std::map<std::string, int>> baselineRoots;
    // What build mode placed during the current build.
    std::vector<Ref<GameObject>> built;
    // The ragdolls down at the last check, with the game time each went down.
    std::map<const RagdollController*, float> downSince;
    // The ragdolls down now that were reported still moving.
    std::set<const RagdollController*> restless;
    int restlessRagdolls = 0;
    // Every ragdoll seen, and the game time each last started (shared with the handlers).
    std::map<const RagdollController*, Ref<RagdollController>> watchedRagdolls;
    std::shared_ptr<std::map<const RagdollController*, float>> ragdollStarts =
        std::make_shared<std::map<const RagdollController*, float>>();
    float lastDisturbance = 0;
    // The game time a trap's blade or vanishing debris last met each ragdoll down, and the
    // debris out in the world at the last frame with where it was.
    std::map<const RagdollController*, float> touchedAt;
    std::map<const ::BotTreyPart*, Bounds> debrisOut;
    // Every action has run once (the memory counts from the first check after the first minute
    // that follows).
    bool warmedUp = false;
    int weaponBursts = 0, turretRides = 0, titanRides = 0, piecesBuilt = 0, piecesDeleted = 0, picks = 0,
        deliveries = 0, trapRuns = 0, adsWatched = 0, ragdollsAtRest = 0, reviewAnswers = 0;
    size_t residentAtFirstMinute = 0;
    size_t peakResident = 0;
    size_t heapAtFirstMinute = 0;
    std::map<std::string, int> objectsAtFirstMinute;
    // The least heap seen with each number of objects in the world, after the first minute.
    std::map<size_t, size_t> heapAtObjects;
    size_t fewestObjects = SIZE_MAX, mostObjects = 0;
    int heapComparisons = 0;
    size_t peakHeap = 0;
    size_t heapPeakAfterFirstMinute = 0;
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
        {"fire weapons", 4, &Soak::FireWeapons},
        {"blast bots", 2, &Soak::BlastBots},
        {"ride the titan", 1, &Soak::RideTitan},
        {"mount the turret", 1, &Soak::MountTurret},
        {"build", 1, &Soak::Build},
        {"pick", 1, &Soak::Pick},
        {"deliver", 1, &Soak::Deliver},
        {"play the traps", 1, &Soak::PlayTraps},
        {"watch an ad", 1, &Soak::WatchAd},
        {"back to the start", 2, &Soak::BackToStart},
    };
    std::vector<int> weights;
    for (const Action& a : actions)
        weights.push_back(a.weight);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::map<std::string, int> counts;
    // Every action once in turn, then at random.
    size_t turn = 0;
    while (Now() - start < seconds && !broken) {
        warmedUp = turn >= std::size(actions);
        const Action& next = turn < std::size(actions) ? actions[turn++] : actions[pick(rng)];
        // A review prompt that opened after the delivery stopped waiting for it is answered
        // first, as a player would before doing anything else.
        if (GameObject::Find("ReviewPrompt")) AnswerReviewPrompt();
        action = next.name;
        ++counts[action];
        (this->*next.run)();
    }
    std::string summary;
    for (const auto& [name, count] : counts)
        summary += fmt::format("{} {}, ", name, count);
    std::printf("soak: %.0f simulated s, %s%d rail rides, %d respawns, %d skin and %d leg changes; peak "
                "resident %zu MB\n",
                Now() - start, summary.c_str(), rides, respawns, skinChanges, legChanges, peakResident >> 20);
    std::string outfits;
    for (const auto& [outfit, count] : baselines)
        outfits += fmt::format("{} objects wearing {}; ", count, outfit);
    std::printf("soak: %d deaths without a respawn\n", stuckDeaths);
    std::printf("soak: %d blasts at the bot crowd\n", blasts);
    std::printf(
        "soak: %d weapon bursts, %d turret rides, %d titan rides, %d pieces built (%d deleted in build "
        "mode), %d picks, "
        "%d deliveries, %d review prompts answered, %d trap runs, %d ads watched, %d ragdoll checks at rest "
        "past their last hit\n",
        weaponBursts, turretRides, titanRides, piecesBuilt, piecesDeleted, picks, deliveries, reviewAnswers,
        trapRuns, adsWatched, ragdollsAtRest);
    std::printf("soak: %d checks, the last over %zu transforms and %zu bodies; %s\n", checks,
                checkedTransforms, checkedBodies, outfits.c_str());
    std::printf("soak: after the first minute anonymous resident %zu KB, heap %zu KB; peaks resident %zu KB, "
                "heap %zu KB\n",
                residentAtFirstMinute >> 10, heapAtFirstMinute >> 10, peakResident >> 10, peakHeap >> 10);
    std::printf(
        "soak: the heap compared at equal contents %d times, between %zu and %zu objects in the world\n",
        heapComparisons, fewestObjects == SIZE_MAX ? 0 : fewestObjects, mostObjects);
    std::printf("soak: %d ragdolls still moving 5 s after their last hit\n", restlessRagdolls);
    EXPECT_GT(respawns, 0);
    EXPECT_GT(rides, 0) << "the rail is ridden";
    EXPECT_GT(skinChanges, 0);
    EXPECT_GT(legChanges, 0);
    EXPECT_GE(legChecks, legChanges) << "every leg change is checked as worn";
    EXPECT_GT(weaponBursts, 0);
    EXPECT_GT(turretRides, 0) << "the turret is mounted";
    EXPECT_GT(piecesBuilt, 0) << "build mode places pieces";
    EXPECT_GT(picks, 0);
    EXPECT_GT(deliveries, 0);
    EXPECT_GT(trapRuns, 0);
    EXPECT_GT(adsWatched, 0) << "the rewarded ad is watched";
}

} // namespace
