#include "health/ExplosionService.h"

#include "actors/bots/BotBehaviour.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "health/DamageCarry.h"
#include "health/Health.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Korvane {

namespace {

using Bots::Bot;
using Bots::BotBehaviour;

// Asks for the cache lines of `object` ahead of their use (a hint: nothing is read).
template <class T>
void PrefetchObject(const T* object) {
    const char* bytes = reinterpret_cast<const char*>(object);
    for (size_t offset = 0; offset < sizeof(T); offset += 64)
        __builtin_prefetch(bytes + offset);
}

enum class BlastKind {
    Breaking,      // radial impulse, break-up roll after the damage
    ForceMode,     // radial push in a given mode, bones count for their body, bots ragdoll
    NoFalloff,     // radial impulse, damage only
    VectorImpulse, // one given impulse on every body, damage only
    WithOwner,     // radial impulse, attacker recorded, then the break-up roll
};

struct Blast {
    Vector3 center;
    float radius = 0;
    int layerMask = -1;
    float impulse = 0;
    Vector3 impulseVector;
    int damage = 0;
    ForceMode mode = ForceMode::Impulse;
    BlastKind kind = BlastKind::Breaking;
    GameObject* owner = nullptr;
    // A continuous source's per-frame share, turned into whole points per target by `carry`.
    float share = 0;
    DamageCarry* carry = nullptr;
};

// A fixed table from object to index, cleared for each call by moving to a new stamp, so
// that finding a seen body or a known target costs the same for 5 colliders or 512.
template <class T, int Slots>
class IndexTable {
public:
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");
    void Clear() {
        if (++_stamp == 0) {
            _slots.fill(Slot{});
            _stamp = 1;
        }
    }
    // The index stored for `key`, or -1.
    int Find(const T* key) const {
        for (size_t i = Hash(key);; i = (i + 1) & (Slots - 1)) {
            const Slot& slot = _slots[i];
            if (slot.stamp != _stamp) return -1;
            if (slot.key == key) return slot.index;
        }
    }
    void Insert(const T* key, int index) {
        size_t i = Hash(key);
        while (_slots[i].stamp == _stamp)
            i = (i + 1) & (Slots - 1);
        _slots[i] = Slot{key, index, _stamp};
    }

private:
    struct Slot {
        const T* key = nullptr;
        int index = -1;
        uint32_t stamp = 0;
    };
    static size_t Hash(const T* key) {
        auto bits = reinterpret_cast<uintptr_t>(key);
        bits ^= bits >> 17;
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> 32) & (Slots - 1);
    }
    std::array<Slot, Slots> _slots{};
    uint32_t _stamp = 0;
};

// Everything one call works on. The overlap results bound every other count, so no array
// can overflow. A target lists its first bodies itself; the bodies of a target with more
// than it can list are found again through the owner index of each handled body.
struct Buffers {
    std::array<OverlapHit, ExplosionService::MaxColliders> hits{};
    std::array<Rigidbody*, ExplosionService::MaxColliders> bodies{};
    std::array<int, ExplosionService::MaxColliders> bodyTarget{};
    int bodiesNum = 0;
    std::array<Health*, ExplosionService::MaxTargets> healths{};
    std::array<int, ExplosionService::MaxTargets> damage{};
    std::array<float, ExplosionService::MaxTargets> share{};
    std::array<Vector3, ExplosionService::MaxTargets> impulse{};
    std::array<int, ExplosionService::MaxTargets> impulseCounter{};
    std::array<std::array<Rigidbody*, ExplosionService::BodiesPerTarget>, ExplosionService::MaxTargets>
        impulseBodies{};
    int healthsNum = 0;
    IndexTable<Rigidbody, 2 * ExplosionService::MaxColliders> bodyIndex;
    IndexTable<Health, 2 * ExplosionService::MaxTargets> targetIndex;
    // The nearest Health from a parent object upwards, for parents already looked at in
    // this call (a target's bodies share the objects above them). Nothing runs game code
    // between the lookups, so the hierarchy cannot change under it. The table holds at most
    // half as many entries as it has slots, so a search always ends.
    static constexpr int kParentSlots = 2 * ExplosionService::MaxColliders;
    IndexTable<GameObject, kParentSlots> healthAbove;
    std::array<Health*, kParentSlots / 2> healthAboveValue{};
    int healthAboveNum = 0;

    void Reset() {
        bodiesNum = 0;
        healthsNum = 0;
        healthAboveNum = 0;
        bodyIndex.Clear();
        targetIndex.Clear();
        healthAbove.Clear();
    }

    // What GetComponentInParent<Health> finds (own object first, nearest wins).
    Health* NearestHealth(GameObject& start) {
        if (Health* own = start.GetComponent<Health>()) return own;
        std::array<GameObject*, 32> visited;
        int visitedNum = 0;
        Health* found = nullptr;
        for (Transform* node = start.transform().parent(); node; node = node->parent()) {
            GameObject& object = node->gameObject();
            const int known = healthAbove.Find(&object);
            if (known >= 0) {
                found = healthAboveValue[static_cast<size_t>(known)];
                break;
            }
            if (visitedNum < static_cast<int>(visited.size()))
                visited[static_cast<size_t>(visitedNum++)] = &object;
            if ((found = object.GetComponent<Health>())) break;
        }
        for (int i = 0; i < visitedNum && healthAboveNum < static_cast<int>(healthAboveValue.size()); ++i) {
            healthAboveValue[static_cast<size_t>(healthAboveNum)] = found;
            healthAbove.Insert(visited[static_cast<size_t>(i)], healthAboveNum++);
        }
        return found;
    }

    int FindTarget(const Health* health) const { return targetIndex.Find(health); }
    bool Seen(const Rigidbody* body) const { return bodyIndex.Find(body) >= 0; }
    int AddBody(Rigidbody* body) {
        const int index = bodiesNum++;
        bodies[static_cast<size_t>(index)] = body;
        bodyTarget[static_cast<size_t>(index)] = -1;
        bodyIndex.Insert(body, index);
        return index;
    }
    int AddTarget(Health* health) {
        const int index = healthsNum++;
        healths[static_cast<size_t>(index)] = health;
        targetIndex.Insert(health, index);
        return index;
    }

    void ProcessHealth(Health* health, int amount, float shareAmount) {
        int index = FindTarget(health);
        if (index < 0) {
            index = AddTarget(health);
            damage[index] = amount;
            share[index] = shareAmount;
            impulse[index] = Vector3::zero;
            impulseCounter[index] = 0;
            return;
        }
        damage[index] = std::max(damage[index], amount);
        share[index] = std::max(share[index], shareAmount);
    }

    // Bodies are unique within a call (a seen body is skipped before it gets here), so a
    // target never lists one twice.
    void ProcessHealthImpulse(Health* health, int amount, float shareAmount, int bodyIndex,
                              const Vector3& push) {
        Rigidbody* body = bodies[bodyIndex];
        int index = FindTarget(health);
        if (index < 0) {
            index = AddTarget(health);
            damage[index] = amount;
            share[index] = shareAmount;
            impulse[index] = push;
            impulseCounter[index] = 1;
            impulseBodies[index][0] = body;
        } else {
            damage[index] = std::max(damage[index], amount);
            share[index] = std::max(share[index], shareAmount);
            impulse[index] += push;
            if (impulseCounter[index] < ExplosionService::BodiesPerTarget)
                impulseBodies[index][impulseCounter[index]] = body;
            ++impulseCounter[index];
        }
        bodyTarget[bodyIndex] = index;
    }

    void PushTargetBodies(int target, const Vector3& push, ForceMode mode) {
        const int count = impulseCounter[target];
        if (count <= ExplosionService::BodiesPerTarget) {
            Rigidbody::AddForceToEach(std::span<Rigidbody* const>(impulseBodies[target].data(), count), push,
                                      mode);
            return;
        }
        for (int j = 0; j < bodiesNum; ++j)
            if (bodyTarget[j] == target) Push(bodies[j], push, mode);
    }

    // Asks for the next target's bodies while this one is dealt with: a hint only, which
    // reads nothing (a body destroyed meanwhile is looked at again before it is pushed).
    void PrefetchTargetBodies(int target) const {
        const int count = std::min(impulseCounter[target], ExplosionService::BodiesPerTarget);
        for (int k = 0; k < count; ++k)
            PrefetchObject(impulseBodies[target][k]);
    }

    static void Push(Rigidbody* body, const Vector3& push, ForceMode mode) {
        if (IsAlive(body)) body->AddForce(push, mode);
    }
};

// One buffer set per nesting depth, each made the first time a call reaches that depth
// and reused ever after. They hold nothing between calls (every call starts by clearing
// its counts), so there is nothing to reset when a world closes.
std::vector<std::unique_ptr<Buffers>>& BufferSets() {
    static std::vector<std::unique_ptr<Buffers>> sets;
    return sets;
}
int g_depth = 0;

class DepthScope {
public:
    DepthScope() {
        auto& sets = BufferSets();
        if (static_cast<int>(sets.size()) <= g_depth) sets.push_back(std::make_unique<Buffers>());
        _buffers = sets[static_cast<size_t>(g_depth)].get();
        ++g_depth;
    }
    ~DepthScope() { --g_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    Buffers& buffers() const { return *_buffers; }

private:
    Buffers* _buffers;
};

Health* HealthOfBody(Buffers& b, Rigidbody& body, BlastKind kind, bool& skip) {
    skip = false;
    if (kind == BlastKind::ForceMode) {
        if (RagdollPart* bone = body.GetComponent<RagdollPart>()) {
            RagdollController* controller = bone->ragdollController();
            if (!controller) {
                // A bone that belongs to no body takes neither push nor damage.
                skip = true;
                return nullptr;
            }
            return controller->Health.get();
        }
    }
    return b.NearestHealth(body.gameObject());
}

// The falloff of a continuous share, kept fractional for the carry.
float FalloffShare(const Blast& blast, float distance) {
    if (!blast.carry) return 0;
    return std::max(0.0f, blast.share / blast.radius * (blast.radius - 0.5f * distance));
}

// The objects the collection walks for hits [from, to): each hit's body, its object (where
// its components are looked up) and the transforms up to its parent, asked for a stage
// at a time across the hits, so that their memory is fetched side by side instead of one
// link after another. Hints only; the collection itself checks what it needs.
void PrefetchCollection(const Buffers& b, int from, int to) {
    auto objectOf = [&](int i) -> const GameObject& {
        const OverlapHit& hit = b.hits[static_cast<size_t>(i)];
        return hit.body ? hit.body->gameObject() : hit.collider->gameObject();
    };
    for (int i = from; i < to; ++i) {
        const OverlapHit& hit = b.hits[static_cast<size_t>(i)];
        __builtin_prefetch(hit.collider);
        if (hit.body) __builtin_prefetch(hit.body);
    }
    for (int i = from; i < to; ++i) {
        const char* lookup = reinterpret_cast<const char*>(&objectOf(i).components());
        __builtin_prefetch(lookup);
        __builtin_prefetch(lookup + 64);
    }
    for (int i = from; i < to; ++i)
        PrefetchObject(&objectOf(i).transform());
    const Transform* lastParent = nullptr;
    for (int i = from; i < to; ++i) {
        const Transform* parent = objectOf(i).transform().parent();
        if (parent && parent != lastParent) __builtin_prefetch(parent);
        lastParent = parent;
    }
}

void Collect(Buffers& b, const Blast& blast, int count) {
    // One group of hits is fetched while the group before it is worked on.
    constexpr int kAhead = 16;
    PrefetchCollection(b, 0, std::min(count, kAhead));
    for (int i = 0; i < count; ++i) {
        if (i % kAhead == 0 && i + kAhead < count)
            PrefetchCollection(b, i + kAhead, std::min(count, i + 2 * kAhead));
        const OverlapHit& hit = b.hits[static_cast<size_t>(i)];
        Collider* collider = hit.collider;
        if (!IsAlive(collider)) continue;
        Rigidbody* body = hit.body;
        if (!body) {
            if (Health* health = b.NearestHealth(collider->gameObject())) {
                float distance = Vector3::Distance(blast.center, collider->transform().position());
                b.ProcessHealth(health, ExplosionService::FalloffDamage(blast.damage, blast.radius, distance),
                                FalloffShare(blast, distance));
            }
            continue;
        }
        if (b.Seen(body)) continue;
        const int bodyIndex = b.AddBody(body);

        const Vector3 offset = hit.bodyPosition - blast.center;
        const float distance = offset.Magnitude();
        Vector3 push;
        if (blast.kind == BlastKind::VectorImpulse) {
            push = blast.impulseVector;
        } else {
            push = (distance > 1e-5f ? offset / distance : Vector3::zero) * blast.impulse;
        }

        bool skip = false;
        Health* health = HealthOfBody(b, *body, blast.kind, skip);
        if (skip) continue;
        if (health) {
            b.ProcessHealthImpulse(health,
                                   ExplosionService::FalloffDamage(blast.damage, blast.radius, distance),
                                   FalloffShare(blast, distance), bodyIndex, push);
        } else {
            body->AddForce(push, blast.mode);
        }
    }
}

bool RollsBreakUp() {
    return Random::Range(0, 100) >= ExplosionService::BreakRoll;
}

void BreakUpBot(Health& health, const Vector3& center) {
    if (BotBehaviour* brain = health.GetComponent<BotBehaviour>()) brain->Explode(center);
}

void Outcome(Buffers& b, const Blast& blast) {
    // Listeners may set off further blasts or remove objects; each target is looked at
    // again before it is touched.
    for (int i = 0; i < b.healthsNum; ++i) {
        if (i + 1 < b.healthsNum) b.PrefetchTargetBodies(i + 1);
        Vector3 push = b.impulse[static_cast<size_t>(i)];
        const int bodies = b.impulseCounter[static_cast<size_t>(i)];
        if (push.SqrMagnitude() >= 1e-10f && bodies > 0) push = push / static_cast<float>(bodies);
        b.PushTargetBodies(i, push, blast.mode);

        Health* health = b.healths[static_cast<size_t>(i)];
        if (!IsAlive(health)) continue;
        const int damage = blast.carry ? blast.carry->Take(*health, b.share[static_cast<size_t>(i)])
                                       : b.damage[static_cast<size_t>(i)];
        switch (blast.kind) {
        case BlastKind::Breaking:
            health->ApplyDamage(damage);
            if (RollsBreakUp() && IsAlive(health)) BreakUpBot(*health, blast.center);
            break;
        case BlastKind::WithOwner:
            health->ApplyDamage(damage);
            if (IsAlive(health)) health->SetDamageSource(blast.owner, blast.center);
            if (RollsBreakUp() && IsAlive(health)) BreakUpBot(*health, blast.center);
            break;
        case BlastKind::NoFalloff:
        case BlastKind::VectorImpulse:
            health->ApplyDamage(damage);
            break;
        case BlastKind::ForceMode: {
            const bool roll = RollsBreakUp();
            if (Bot* bot = health->GetComponent<Bot>()) {
                Ref<Bot> alive(bot);
                bot->StartRagdoll();
                if (roll && alive && IsAlive(health) && damage >= health->HP) {
                    if (auto* brain = dynamic_cast<BotBehaviour*>(alive.get())) brain->Explode(blast.center);
                }
            }
            // A bot broken up has gone back to the pool: killed there, it would start its
            // ragdoll in the pool and leave its skeleton lying in the level.
            if (IsAlive(health) && health->gameObject().activeInHierarchy()) health->ApplyDamage(damage);
            break;
        }
        }
    }
}

void Run(const Blast& blast) {
    DepthScope scope;
    Buffers& b = scope.buffers();
    b.Reset();
    const int count = Physics::OverlapSphereNonAlloc(blast.center, blast.radius,
                                                     std::span<OverlapHit>(b.hits), blast.layerMask);
    Collect(b, blast, count);
    Outcome(b, blast);
}

} // namespace

int ExplosionService::FalloffDamage(int damage, float radius, float distance) {
    // In single precision, as every caller's numbers are; an infinite result saturates.
    const float value = static_cast<float>(damage) / radius * (radius - 0.5f * distance);
    return std::max(0, TruncToInt(value));
}

int ExplosionService::depth() {
    return g_depth;
}

void ExplosionService::ExplodeInPostiton(const Vector3& center, float radius, int layerMask, float impulse,
                                         int damage) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulse = impulse;
    blast.damage = damage;
    blast.kind = BlastKind::Breaking;
    Run(blast);
}

void ExplosionService::ExplodeInPostiton(const Vector3& center, float radius, int layerMask, float impulse,
                                         int damage, ForceMode mode) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulse = impulse;
    blast.damage = damage;
    blast.mode = mode;
    blast.kind = BlastKind::ForceMode;
    Run(blast);
}

void ExplosionService::ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask,
                                                  float impulse, int damage) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulse = impulse;
    blast.damage = damage;
    blast.kind = BlastKind::NoFalloff;
    Run(blast);
}

void ExplosionService::ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask,
                                                  const Vector3& impulse, int damage) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulseVector = impulse;
    blast.damage = damage;
    blast.kind = BlastKind::VectorImpulse;
    Run(blast);
}

void ExplosionService::ExplodeInPostitonNoFalloff(const Vector3& center, float radius, int layerMask,
                                                  float impulse, float share, DamageCarry& carry) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulse = impulse;
    blast.kind = BlastKind::NoFalloff;
    blast.share = share;
    blast.carry = &carry;
    Run(blast);
}

void ExplosionService::ExplodeInPostitonWithOwner(const Vector3& center, float radius, int layerMask,
                                                  float impulse, int damage, GameObject* owner) {
    Blast blast;
    blast.center = center;
    blast.radius = radius;
    blast.layerMask = layerMask;
    blast.impulse = impulse;
    blast.damage = damage;
    blast.kind = BlastKind::WithOwner;
    blast.owner = owner;
    Run(blast);
}

} // namespace Korvane
