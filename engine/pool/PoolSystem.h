#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Vector.h"
#include "engine/core/World.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// The state behind Pool: every copy the pool made, the despawned ones by template, and
// the delayed despawns (run after Update, in scaled time). Copies are ordinary objects of
// the scene they were spawned in; the pool only holds them weakly and forgets a copy once
// other code (or a scene load) destroys it.
class PoolSystem final : public WorldSystem {
public:
    explicit PoolSystem(World& world) : _world(world) {}
    int Order() const override { return 10; } // after routines and tweens

    static PoolSystem& Current() { return World::Current().System<PoolSystem>(); }

    GameObject& Spawn(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                      Transform* parent);
    GameObject& Spawn(const Template& prefab, Transform* parent);
    void Despawn(GameObject& object, float delaySeconds);
    bool IsSpawned(const GameObject& object) const;
    bool IsPooled(const GameObject& object) const;
    // Grows at every spawn and despawn of a pooled copy; 0 for an object the pool did not make.
    uint32_t Generation(const GameObject& object) const;
    int Prewarm(const Template& prefab, int count);
    int InactiveCount(const Template& prefab) const;
    // Instance ids of the despawned copies waiting, by template name (for the long-run checks).
    const std::unordered_map<std::string, std::vector<uint64_t>>& freeLists() const { return _free; }

    void OnAfterUpdate() override;

private:
    struct Copy {
        Ref<GameObject> object;
        std::string key; // template name
        bool spawned = false;
        uint32_t generation = 0; // grows at every spawn and despawn
        Vector3 localPosition;   // the template's own pose
        Quaternion localRotation;
    };
    struct Delayed {
        Ref<GameObject> object;
        uint64_t id;
        uint32_t generation;
        double due;
        int frame;
        bool pooled;
    };

    GameObject* TakeFree(const std::string& key);
    GameObject& Build(const Template& prefab, Transform* parent, bool spawned);
    GameObject& Activate(GameObject& object);
    void DespawnNow(uint64_t id);
    Copy* Find(const GameObject& object);
    const Copy* Find(const GameObject& object) const;
    void Sweep();

    World& _world;
    std::unordered_map<uint64_t, Copy> _copies; // by instance id
    std::unordered_map<std::string, std::vector<uint64_t>> _free;
    std::vector<Delayed> _delayed;
    size_t _sweepAt = 64;
};

} // namespace engine
