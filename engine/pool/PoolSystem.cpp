/*
 * Keeps copies of templates for reuse instead of destroying them. Each copy has a record in
 * _copies under its instance id, while _free lists the ids waiting for reuse by template name.
 * Both Spawn forms take a waiting copy or build one, then pass it to Activate; Despawn sends a
 * copy back at once or queues it in _delayed for OnAfterUpdate. Component callbacks may spawn or
 * despawn in the middle of any of this, so the generation, raised at every spawn and despawn,
 * shows whether a copy is still in the life a caller started with.
 */
#include "engine/pool/PoolSystem.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/pool/IPoolable.h"

#include <algorithm>

namespace engine {
namespace {

// Pointers stay valid for the length of the call (destruction is deferred); a component
// destroyed by an earlier callback is skipped.
template <class Fn>
void ForEachPoolable(GameObject& object, Fn&& fn) {
    // Collected in full before the first callback, so callbacks that change the hierarchy do not
    // disturb the loop.
    std::vector<IPoolable*> found;
    object.GetComponentsInChildren<IPoolable>(found, true);
    for (IPoolable* poolable : found) {
        if (IsAlive(dynamic_cast<const Object*>(poolable))) fn(*poolable);
    }
}

} // namespace

// The id finds the record and the pointer comparison confirms it, so a record whose object is gone
// never matches. The result points into _copies: look it up again after running callbacks.
PoolSystem::Copy* PoolSystem::Find(const GameObject& object) {
    auto it = _copies.find(object.GetInstanceID());
    return it != _copies.end() && it->second.object.get() == &object ? &it->second : nullptr;
}

const PoolSystem::Copy* PoolSystem::Find(const GameObject& object) const {
    auto it = _copies.find(object.GetInstanceID());
    return it != _copies.end() && it->second.object.get() == &object ? &it->second : nullptr;
}

// Takes ids from the back, so the latest one returned goes out first. Ids that no longer name a
// live, waiting copy are dropped on the way.
GameObject* PoolSystem::TakeFree(const std::string& key) {
    auto list = _free.find(key);
    if (list == _free.end()) return nullptr;
    auto& ids = list->second;
    while (!ids.empty()) {
        uint64_t id = ids.back();
        ids.pop_back();
        auto it = _copies.find(id);
        if (it == _copies.end()) continue;
        Copy& copy = it->second;
        GameObject* object = copy.object.get();
        if (!object) {
            _copies.erase(it); // destroyed by other code: forget it
            continue;
        }
        if (copy.spawned) continue;
        // Marked as out before any component code runs; the new generation also cancels delayed
        // despawns left from an earlier life.
        copy.spawned = true;
        ++copy.generation;
        return object;
    }
    return nullptr;
}

GameObject& PoolSystem::Build(const Template& prefab, Transform* parent, bool spawned) {
    // Done before the new record exists, so no reference into the map is held while entries are
    // erased.
    if (_copies.size() >= _sweepAt) Sweep();
    // The copy is registered before any of its components wakes, so that Awake or OnEnable
    // may already despawn it or ask whether it is spawned.
    _world.BeginBatch();
    GameObject& object = _world.Instantiate(prefab, parent);
    Copy& copy = _copies[object.GetInstanceID()];
    copy.object = &object;
    copy.key = prefab.name();
    copy.spawned = spawned;
    // Starting at 1 leaves 0 to mean an object the pool did not make.
    copy.generation = 1;
    // The template's own pose is kept because a used copy may have been moved; the Spawn without a
    // position restores it from here.
    copy.localPosition = object.transform().localPosition();
    copy.localRotation = object.transform().localRotation();
    if (!spawned) {
        object.SetActive(false);
        _free[copy.key].push_back(object.GetInstanceID());
    }
    _world.EndBatch();
    return object;
}

GameObject& PoolSystem::Activate(GameObject& object) {
    // A fresh copy's Awake or OnEnable may have sent it back already: leave it there.
    const Copy* copy = Find(object);
    if (!copy || !copy->spawned) return object;
    const uint32_t generation = copy->generation;
    Ref<GameObject> held(object);
    // Checking spawned alone is not enough: a callback that despawns and respawns the copy leaves
    // it true, but the generation has gone from, say, 3 to 5.
    auto stillOut = [&] {
        const Copy* now = held ? Find(*held) : nullptr;
        return now && now->spawned && now->generation == generation;
    };
    object.SetActive(true);
    if (!stillOut()) return object;
    ForEachPoolable(object, [&](IPoolable& poolable) {
        if (stillOut()) poolable.OnSpawn();
    });
    return object;
}

GameObject& PoolSystem::Spawn(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                              Transform* parent) {
    if (GameObject* reused = TakeFree(prefab.name())) {
        Transform& transform = reused->transform();
        // The parent is set before the pose, and both before Activate, so OnEnable already sees
        // the copy in its final place.
        if (transform.parent() != parent) transform.SetParent(parent, false);
        transform.SetPositionAndRotation(position, rotation);
        return Activate(*reused);
    }
    // This batch encloses the one inside Build, so the pose is set before the outer batch ends.
    _world.BeginBatch();
    GameObject& made = Build(prefab, parent, true);
    made.transform().SetPositionAndRotation(position, rotation);
    _world.EndBatch();
    return Activate(made);
}

GameObject& PoolSystem::Spawn(const Template& prefab, Transform* parent) {
    if (GameObject* reused = TakeFree(prefab.name())) {
        // Find cannot return null here, since TakeFree has just returned this live copy from its
        // record.
        const Copy& copy = *Find(*reused);
        Transform& transform = reused->transform();
        if (transform.parent() != parent) transform.SetParent(parent, false);
        transform.SetLocalPositionAndRotation(copy.localPosition, copy.localRotation);
        return Activate(*reused);
    }
    return Activate(Build(prefab, parent, true));
}

void PoolSystem::Despawn(GameObject& object, float delaySeconds) {
    if (object.IsDestroyed()) return;
    Copy* copy = Find(object);
    if (delaySeconds > 0) {
        if (copy && !copy->spawned) return;
        // The generation is stored so that the despawn applies to this life of the copy only.
        // Objects the pool did not make are queued with generation 0 and destroyed when due.
        _delayed.push_back({Ref<GameObject>(object), object.GetInstanceID(), copy ? copy->generation : 0,
                            Time::timeAsDouble() + delaySeconds, Time::frameCount(), copy != nullptr});
        return;
    }
    if (!copy) {
        Object::Destroy(object); // not ours: nothing to return it to
        return;
    }
    if (!copy->spawned) return;
    DespawnNow(object.GetInstanceID());
}

// The id must belong to a copy that is out. Its state changes before the callbacks run, so a
// Despawn of the same copy from its own OnDespawn returns early.
void PoolSystem::DespawnNow(uint64_t id) {
    Copy& copy = _copies.at(id);
    copy.spawned = false;
    uint32_t generation = ++copy.generation;
    Ref<GameObject> held = copy.object;
    // Callbacks may spawn (and so grow the map): look the copy up again after each.
    auto stillBack = [&] {
        auto it = _copies.find(id);
        return held && it != _copies.end() && !it->second.spawned && it->second.generation == generation;
    };
    ForEachPoolable(*held, [&](IPoolable& poolable) {
        if (stillBack()) poolable.OnDespawn();
    });
    if (!stillBack()) return;
    held->SetActive(false);
    // Listed as free only after deactivation, so a spawn made inside OnDespawn or while
    // deactivating cannot pick up a copy that is still on its way back.
    if (stillBack()) _free[_copies.at(id).key].push_back(id);
}

bool PoolSystem::IsSpawned(const GameObject& object) const {
    const Copy* copy = Find(object);
    return copy && copy->spawned && !object.IsDestroyed();
}

bool PoolSystem::IsPooled(const GameObject& object) const {
    return Find(object) != nullptr && !object.IsDestroyed();
}

uint32_t PoolSystem::Generation(const GameObject& object) const {
    const Copy* copy = Find(object);
    return copy ? copy->generation : 0;
}

int PoolSystem::Prewarm(const Template& prefab, int count) {
    int built = 0;
    // Tops up rather than adds: with 3 waiting and a count of 5 it builds 2, and with 5 or more
    // waiting it builds none.
    for (int waiting = InactiveCount(prefab); waiting < count; ++waiting) {
        Build(prefab, nullptr, false);
        ++built;
    }
    return built;
}

// Checks each id instead of using the list's size, because ids of destroyed copies stay listed
// until TakeFree or Sweep drops them.
int PoolSystem::InactiveCount(const Template& prefab) const {
    auto list = _free.find(prefab.name());
    if (list == _free.end()) return 0;
    int count = 0;
    for (uint64_t id : list->second) {
        auto it = _copies.find(id);
        if (it != _copies.end() && it->second.object && !it->second.spawned) ++count;
    }
    return count;
}

void PoolSystem::OnAfterUpdate() {
    if (_delayed.empty()) return;
    const double now = Time::timeAsDouble();
    const int frame = Time::frameCount();
    // Due entries leave _delayed before any is acted on, since the callbacks they trigger may
    // queue further delayed despawns.
    std::vector<Delayed> due;
    std::erase_if(_delayed, [&](Delayed& entry) {
        if (!entry.object) return true;
        // An entry queued in frame 100 runs in frame 101 at the earliest, however short its delay.
        if (entry.due > now || entry.frame >= frame) return false;
        due.push_back(std::move(entry));
        return true;
    });
    // Earliest due time first; the stable sort keeps entries with equal times in the order they
    // were queued.
    std::stable_sort(due.begin(), due.end(),
                     [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (Delayed& entry : due) {
        GameObject* object = entry.object.get();
        // An earlier entry's callbacks may have destroyed this object.
        if (!object) continue;
        if (!entry.pooled) {
            Object::Destroy(object);
            continue;
        }
        // Dropped when the copy went back or came out again since the call.
        const Copy* copy = Find(*object);
        // An entry queued at generation 3 is ignored if the copy was despawned and spawned again,
        // which makes it 5.
        if (copy && copy->spawned && copy->generation == entry.generation) DespawnNow(entry.id);
    }
}

// Erases the records of destroyed copies first, then the free ids that no longer have a record.
void PoolSystem::Sweep() {
    std::erase_if(_copies, [](const auto& entry) { return !entry.second.object; });
    for (auto& [key, ids] : _free) {
        std::erase_if(ids, [&](uint64_t id) { return _copies.find(id) == _copies.end(); });
    }
    // The next sweep waits until the map has doubled: 100 remaining records give 200, while 20
    // give the minimum of 64. This keeps the cost per built copy small.
    _sweepAt = std::max<size_t>(64, _copies.size() * 2);
}

} // namespace engine
