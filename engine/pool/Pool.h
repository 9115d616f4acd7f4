#pragma once

#include "engine/pool/IPoolable.h"
#include "engine/pool/PoolSystem.h"

namespace engine {

// The object pool of the current world. Templates are told apart by name (the key they
// are registered under).
//
//   GameObject& fx = Pool::Spawn(impactTemplate, hit.point, rotation);
//   Pool::Despawn(fx, 2.0f);
class Pool {
public:
    // Reuses a despawned copy of `prefab` (the most recently despawned first) or builds a
    // new one; places it at the world pose under `parent` (nullptr: a root of the active
    // scene), activates it (Awake/OnEnable run) and runs IPoolable::OnSpawn.
    static GameObject& Spawn(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr) {
        return PoolSystem::Current().Spawn(prefab, position, rotation, parent);
    }
    // The same at the template's own local pose under `parent`.
    static GameObject& Spawn(const Template& prefab, Transform* parent = nullptr) {
        return PoolSystem::Current().Spawn(prefab, parent);
    }
    // The spawned copy's component T (nullptr when it has none).
    template <class T>
    static T* Spawn(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                    Transform* parent = nullptr) {
        return Spawn(prefab, position, rotation, parent).template GetComponent<T>();
    }

    // Sends a spawned copy back: IPoolable::OnDespawn runs, then the copy is deactivated,
    // both during this call. Despawning a copy that is already back does nothing; an
    // object the pool did not make is destroyed. With a delay (scaled seconds) the despawn
    // happens after Update once the time has passed, and is dropped if the copy was
    // despawned or spawned again in between.
    static void Despawn(GameObject& object, float delaySeconds = 0) {
        PoolSystem::Current().Despawn(object, delaySeconds);
    }

    // Made by the pool and currently out.
    static bool IsSpawned(const GameObject& object) { return PoolSystem::Current().IsSpawned(object); }
    // Made by the pool (out or back).
    static bool IsPooled(const GameObject& object) { return PoolSystem::Current().IsPooled(object); }
    // Tells one life of a copy from the next: it changes at every spawn and despawn (0 for
    // an object the pool did not make). A holder that keeps it can tell whether a copy it
    // spawned was sent back and handed to someone else meanwhile.
    static uint32_t Generation(const GameObject& object) { return PoolSystem::Current().Generation(object); }
    // Builds despawned copies until `count` of them wait; they are not woken (no Awake)
    // until their first spawn. Returns how many were built.
    static int Prewarm(const Template& prefab, int count) {
        return PoolSystem::Current().Prewarm(prefab, count);
    }
    // Despawned copies of `prefab` waiting for reuse.
    static int InactiveCount(const Template& prefab) { return PoolSystem::Current().InactiveCount(prefab); }
};

} // namespace engine
