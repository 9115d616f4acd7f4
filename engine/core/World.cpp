/*
 * Runs a game world: it owns the objects, scenes and systems, and Frame drives them through one
 * tick in a fixed order. New or changed objects pass through Sync, which compares the wanted
 * active and enabled state with the last one reported and fires Awake, OnEnable or OnDisable on a
 * difference; Start waits in a queue that Frame drains. Destroy only marks and queues, and the
 * teardown and freeing come at the end of the frame. Batches hold back wake-up callbacks while a
 * scene or template is being built. The current world and the Time state are process-wide, so
 * constructor, destructor and Frame switch them with care.
 */
#include "engine/core/World.h"

#include "engine/core/GameCode.h"
#include "engine/core/Log.h"
#include "engine/core/Static.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>
#include <unordered_set>

namespace engine {
namespace {
// The world that static helpers such as GameObject::Create act on. Constructor, destructor and
// Frame save the earlier value and put it back, so worlds can nest.
World* currentWorld = nullptr;
// Worlds constructed and not yet shut down; the statics reset when the last one goes.
int liveWorlds = 0;
}

World::World() : World(Options{}) {}

World::World(Options options) : _options(options) {
    // Worlds form a chain: each remembers the one that was current before it, and the destructor
    // goes back along that link.
    _previous = currentWorld;
    currentWorld = this;
    ++liveWorlds;
    // Time::s is shared by all worlds, so constructing a second world also restarts the clocks the
    // first one was reading.
    Time::s = Time::State{};
    Time::s.fixedDeltaTime = options.fixedDeltaTime;
    _utcClock = [] { return DateTime::UtcNowSystem(); };
    // Objects made outside any scene load live in this first, untitled scene.
    auto scene = std::make_unique<Scene>();
    scene->_name = "Untitled";
    scene->_handle = _nextSceneHandle++;
    scene->_loaded = true;
    _activeScene = scene.get();
    _scenes.push_back(std::move(scene));
}

World::~World() {
    // Chooses what is current afterwards. If B was made while A was current, destroying B resumes
    // A; if A is destroyed while B is current, B stays current. This world still becomes current
    // in between, because the callbacks below may reach it through World::Current().
    World* resume = currentWorld == this ? _previous : currentWorld;
    currentWorld = this;
    _shuttingDown = true;
    ForSystems([](WorldSystem& system) { system.OnShutdown(); });

    // Tear down every root (children go with their parents), then anything the
    // teardown itself asked to destroy.
    std::vector<GameObject*> freed;
    // Repeats because OnDisable and OnDestroy callbacks can create objects. Roots are gathered
    // before any is torn down, since such a callback may grow _objects during the walk; a root it
    // adds is picked up by the next round.
    for (;;) {
        std::vector<GameObject*> roots;
        for (auto& object : _objects) {
            if (object && !object->_tornDown && !object->_transform->parent()) roots.push_back(object.get());
        }
        if (roots.empty()) break;
        for (GameObject* root : roots)
            TearDown(*root, freed);
    }
    // Queued pointers refer to objects that are about to be freed, so they are dropped rather than
    // run.
    _destroyQueue.clear();
    // Must come before the freeing below, because its tests read flags inside the listed
    // components.
    CompactLists();
    FreeObjects(freed);
    _objects.clear();

    // Destroyed one by one from the back, so systems with a higher Order() go before those with a
    // lower one. Game objects are already gone by now.
    for (auto it = _systems.rbegin(); it != _systems.rend(); ++it)
        it->reset();
    _systems.clear();
    _systemIndex.clear();
    for (auto& hook : _shutdownHooks)
        hook();
    // The statics are shared between worlds, so they survive until the last world has gone.
    if (--liveWorlds == 0) StaticResets::RunAll();
    Time::s = Time::State{};
    currentWorld = resume;
}

World& World::Current() {
    if (!currentWorld) throw std::logic_error("No world is running");
    return *currentWorld;
}

bool World::HasCurrent() {
    return currentWorld != nullptr;
}

DateTime World::UtcNow() const {
    return _utcClock();
}

DateTime Time::UtcNow() {
    return World::Current().UtcNow();
}

void World::AddSystem(std::type_index key, std::unique_ptr<WorldSystem> system) {
    WorldSystem* raw = system.get();
    // The index holds a plain pointer for lookup by type; _systems owns the system.
    _systemIndex[key] = raw;
    // Stable order: by Order(), then by creation.
    auto at = std::upper_bound(
        _systems.begin(), _systems.end(), raw->Order(),
        [](int order, const std::unique_ptr<WorldSystem>& other) { return order < other->Order(); });
    // With orders 0, 10, 10, 20, a new system of order 10 goes in at index 3, after its equals and
    // before the 20.
    _systems.insert(at, std::move(system));
}

// ---------------------------------------------------------------------------------
// The frame

void World::Frame(float unscaledDeltaTime) {
    World* resume = currentWorld;
    currentWorld = this;
    // Written as a negated test so that NaN, which fails any comparison, becomes zero along with
    // negative values.
    if (!(unscaledDeltaTime >= 0)) unscaledDeltaTime = 0;

    auto& t = Time::s;
    t.frameCount++;
    t.unscaledDeltaTime = unscaledDeltaTime;
    t.unscaledTime += unscaledDeltaTime;
    t.realtime += unscaledDeltaTime;
    // Only scaled time is capped. With a maximum of 0.1 and a timeScale of 0.5, a 0.4 second frame
    // gives a deltaTime of 0.05, while unscaledTime and realtime still advance by 0.4.
    float capped = std::min(unscaledDeltaTime, _options.maximumDeltaTime);
    t.deltaTime = capped * t.timeScale;
    t.time += t.deltaTime;

    // Runs ahead of the phases, so a scene requested during one frame is built at the start of the
    // next.
    RunPendingSceneLoads();

    // 1. input
    ForSystems([](WorldSystem& system) { system.OnInput(); });

    // 2. fixed steps, as many as scaled time owes
    ForSystems([](WorldSystem& system) { system.OnFixedPhaseBegin(); });
    // Components enabled since the last drain get Start before their first FixedUpdate. The second
    // drain, after the fixed steps, does the same for Update.
    RunPendingStarts();
    const double step = _options.fixedDeltaTime;
    t.fixedDeltaTime = _options.fixedDeltaTime;
    _fixedAccumulator += t.deltaTime;
    // The step must be positive or this loop would not end. With a step of 0.02 and 0.05
    // accumulated, two steps run and 0.01 carries over. The small tolerance lets a sum that
    // rounding left just short still count as a full step, and the clamp to zero absorbs the tiny
    // negative remainder.
    while (_fixedAccumulator + 1e-6 >= step) {
        _fixedAccumulator = std::max(0.0, _fixedAccumulator - step);
        t.fixedTime += step;
        t.inFixed = true;
        _inFixedStep = true;
        for (size_t i = 0; i < _fixedUpdateList.size(); ++i) {
            Component* c = _fixedUpdateList[i];
            // Checked at the moment of the call, because a component that an earlier callback
            // disabled or destroyed is still in the list.
            if (c->_wantsFixedUpdate && c->_enabledState && !c->IsDestroyed())
                GameCode::Call(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        ForSystems([](WorldSystem& system) { system.OnBeforePhysicsStep(); });
        ForSystems([&](WorldSystem& system) { system.OnPhysicsStep(static_cast<float>(step)); });
        ForSystems([](WorldSystem& system) { system.OnAfterPhysicsStep(); });
        t.inFixed = false;
        _inFixedStep = false;
    }
    RunPendingStarts();

    // 3. Update
    ForSystems([](WorldSystem& system) { system.OnBeforeUpdate(); });
    // A component enabled for the first time during this pass is not in the list yet. It waits in
    // _pendingStarts and gets Start and its first Update in the next frame.
    for (size_t i = 0; i < _updateList.size(); ++i) {
        Component* c = _updateList[i];
        if (c->_wantsUpdate && c->_enabledState && !c->IsDestroyed()) GameCode::Call(c, "Update", [c] { c->Update(); });
    }
    // 4. routines, tasks, tweens; 5. animation
    ForSystems([](WorldSystem& system) { system.OnAfterUpdate(); });
    ForSystems([](WorldSystem& system) { system.OnAnimate(); });
    // 6. LateUpdate, then IK
    for (size_t i = 0; i < _lateUpdateList.size(); ++i) {
        Component* c = _lateUpdateList[i];
        if (c->_wantsLateUpdate && c->_enabledState && !c->IsDestroyed())
            GameCode::Call(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    ForSystems([](WorldSystem& system) { system.OnAfterLateUpdate(); });
    // 7. cameras, render
    ForSystems([](WorldSystem& system) { system.OnCameras(); });
    ForSystems([](WorldSystem& system) { system.OnRender(); });
    // 8. end of frame, deferred destruction
    ForSystems([](WorldSystem& system) { system.OnEndOfFrame(); });
    // Comes after rendering, so objects passed to Destroy earlier in the frame keep their memory
    // through all the phases above.
    RunDestroyQueue();
    // RunDestroyQueue returns early when nothing is queued, yet the lists can also be dirty
    // because a component turned out to have no Update of its own.
    if (_listsDirty) CompactLists();

    // If no world was current on entry, this one stays current after the frame.
    currentWorld = resume ? resume : this;
}

void World::RunPendingStarts() {
    // A Start may enable further components, which land in the emptied member queue and are
    // handled by another round of this same call. Swapping also keeps the loop from walking a
    // vector that is growing.
    while (!_pendingStarts.empty()) {
        std::vector<Component*> batch;
        batch.swap(_pendingStarts);
        for (Component* c : batch) {
            if (c->_tornDown || c->IsDestroyed()) continue;
            // Cleared before the enabled test, so that SyncOne can queue the component again when
            // it is next enabled.
            c->_startQueued = false;
            // Disabled again before its turn: it starts on its next enable.
            if (!c->_enabledState || c->_started) continue;
            c->_started = true;
            // Joins the three update lists once, whatever its type overrides; the base methods
            // below then take it off the ones it has no use for.
            if (!c->_listed) {
                c->_listed = true;
                _updateList.push_back(c);
                _lateUpdateList.push_back(c);
                _fixedUpdateList.push_back(c);
            }
            GameCode::Call(c, "Start", [c] { c->Start(); });
        }
    }
}

// Reached when a type does not override Update: the first call clears the flag and CompactLists
// later removes the component from that list. An override must therefore not call this base
// version, or it would stop being updated. LateUpdate and FixedUpdate work the same way.
void Component::Update() {
    _wantsUpdate = false;
    if (_gameObject) _gameObject->world()._listsDirty = true;
}
void Component::LateUpdate() {
    _wantsLateUpdate = false;
    if (_gameObject) _gameObject->world()._listsDirty = true;
}
void Component::FixedUpdate() {
    _wantsFixedUpdate = false;
    if (_gameObject) _gameObject->world()._listsDirty = true;
}

// Reads flags through the stored pointers, so it has to run before the components it may remove
// are freed. The remaining entries keep their order.
void World::CompactLists() {
    std::erase_if(_updateList, [](Component* c) { return c->_tornDown || !c->_wantsUpdate; });
    std::erase_if(_lateUpdateList, [](Component* c) { return c->_tornDown || !c->_wantsLateUpdate; });
    std::erase_if(_fixedUpdateList, [](Component* c) { return c->_tornDown || !c->_wantsFixedUpdate; });
    std::erase_if(_pendingStarts, [](Component* c) { return c->_tornDown; });
    _listsDirty = false;
}

// ---------------------------------------------------------------------------------
// Objects and the lifecycle

GameObject& GameObject::Create(std::string_view name, Transform* parent) {
    return World::Current().NewObject(name, parent);
}

GameObject* GameObject::Find(std::string_view name) {
    return World::Current().FindObjectByName(name);
}

// A linear search that skips inactive and destroyed objects. With duplicate names the first in
// _objects wins, which need not be the oldest, because FreeObjects moves the last entry into freed
// slots.
GameObject* World::FindObjectByName(std::string_view name) const {
    for (auto& object : _objects) {
        if (object && !object->IsDestroyed() && object->activeInHierarchy() && object->name() == name)
            return object.get();
    }
    return nullptr;
}

GameObject& World::NewObject(std::string_view name, Transform* parent) {
    std::unique_ptr<GameObject> object(new GameObject(*this, name));
    GameObject& result = *object;
    // Remembers the slot in _objects so that FreeObjects can remove the object without searching.
    // It must be updated whenever the object moves.
    result._worldIndex = _objects.size();
    _objects.push_back(std::move(object));
    ++_liveObjects;

    auto transform = std::make_unique<Transform>();
    transform->_gameObject = &result;
    result._transform = transform.get();
    // The transform is added directly instead of through Attach, as it gets no lifecycle
    // callbacks; SyncOne skips it.
    result._components.push_back(std::move(transform));
    if (parent) {
        result._transform->_parent = parent;
        parent->_children.push_back(result._transform);
    } else {
        // Only roots are recorded in a scene. A child made here gets no _scene of its own.
        AttachRoot(result, _loadingScene ? _loadingScene : _activeScene);
    }
    // Records the active state at once, or queues the object if a batch is open. Components added
    // later sync themselves through Attach.
    Sync(result);
    return result;
}

void World::AttachRoot(GameObject& object, Scene* scene) {
    object._scene = scene;
    if (scene) scene->_roots.push_back(&object);
}

void World::DetachRoot(GameObject& object) {
    if (object._scene) std::erase(object._scene->_roots, &object);
    object._scene = nullptr;
}

// Batches nest by depth. While any is open, Sync and SyncComponent only note the object, and
// callbacks wait for the outermost EndBatch.
void World::BeginBatch() {
    ++_batchDepth;
}

void World::EndBatch() {
    if (_batchDepth <= 0) return;
    if (--_batchDepth > 0) return;
    // The depth is zero here, so callbacks run now and may queue more objects through batches of
    // their own, hence the loop. An object can be listed several times, for instance once per
    // attached component; repeats do no harm because SyncOne acts only on a change of state.
    while (!_batchObjects.empty()) {
        std::vector<Ref<GameObject>> pending;
        pending.swap(_batchObjects);
        for (auto& object : pending) {
            if (object) Sync(*object);
        }
    }
}

void World::Sync(GameObject& object) {
    if (object._tornDown) return;
    if (_batchDepth > 0) {
        _batchObjects.emplace_back(&object);
        return;
    }
    Transform* parent = object._transform->parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    SyncTree(object, parent ? parent->gameObject().activeInHierarchy() : true);
}

void World::SyncComponent(Component& component) {
    GameObject& object = *component._gameObject;
    if (_batchDepth > 0) {
        _batchObjects.emplace_back(&object);
        return;
    }
    SyncOne(component, object.activeInHierarchy());
}

void World::SyncTree(GameObject& object, bool parentActive) {
    if (object._tornDown) return;
    bool active = parentActive && object._activeSelf;
    // Kept from the previous sync so that the switch from active to inactive can be told from an
    // object that was inactive all along.
    bool wasActive = object._wasActive;
    object._wasActive = active;
    // Walked by index with the size read again each time, because an Awake or OnEnable can attach
    // components and reallocate the vector.
    for (size_t i = 0; i < object._components.size(); ++i) {
        SyncOne(*object._components[i], active);
        // A callback may have changed the object's state; follow what holds now.
        active = object.activeInHierarchy();
        if (object._tornDown) return;
    }
    // Timed work stops when the whole object goes inactive. Disabling a single component goes
    // through SyncComponent and does not reach this.
    if (wasActive && !active) {
        for (size_t i = 0; i < object._components.size(); ++i)
            object._components[i]->StopTimedWork();
    }
    Transform& transform = *object._transform;
    for (size_t i = 0; i < transform._children.size(); ++i) {
        SyncTree(transform._children[i]->gameObject(), active);
    }
}

// Brings one component in line with its wanted state. Awake runs once, as soon as the object is
// active, even if the component itself is disabled. OnEnable and OnDisable fire only when the
// wanted state differs from _enabledState, so calling this twice in a row has no further effect.
void World::SyncOne(Component& c, bool active) {
    if (c._tornDown || c.IsDestroyed()) return;
    if (&c == c._gameObject->_transform) return;
    if (active && !c._awoken) {
        c._awoken = true;
        GameCode::Call(&c, "Awake", [&c] { c.Awake(); });
        // Awake may have destroyed the component or deactivated its object, so both are looked at
        // again before enabling it.
        if (c._tornDown || c.IsDestroyed()) return;
        active = c._gameObject->activeInHierarchy();
    }
    bool shouldRun = active && c._enabled;
    if (shouldRun && !c._enabledState) {
        // Set before the callback, so that a sync triggered from inside OnEnable sees the new
        // state and does not call it again.
        c._enabledState = true;
        // Enabling, disabling and enabling again before the queue is drained leaves a single
        // entry, so Start cannot run twice.
        if (!c._started && !c._startQueued) {
            c._startQueued = true;
            _pendingStarts.push_back(&c);
        }
        GameCode::Call(&c, "OnEnable", [&c] { c.OnEnable(); });
    } else if (!shouldRun && c._enabledState) {
        c._enabledState = false;
        GameCode::Call(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    _components.push_back(std::move(component));
    ComponentsChanged();
    // A component added during its object's teardown is still owned by the object, but gets no
    // Awake or OnEnable.
    if (_tornDown) return;
    _world->SyncComponent(c);
}

// Deferred destruction: the target counts as destroyed at once, while OnDisable, OnDestroy and the
// freeing wait for RunDestroyQueue. A second call on the same target returns early, so it is
// queued once.
void World::Destroy(Object* target) {
    if (!target || target->IsDestroyed()) return;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        object->MarkDestroyed();
        for (auto& c : object->_components) {
            c->MarkDestroyed();
            c->StopTimedWork();
        }
        // A separate pass, so that every component of the object is already marked when the first
        // OnDestroyCalled runs.
        for (auto& c : object->_components)
            c->OnDestroyCalled();
        _destroyQueue.push_back(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        if (component->_gameObject && component == component->_gameObject->_transform) {
            Log::Warning("A Transform cannot be destroyed on its own; destroy its game object instead");
            return;
        }
        component->MarkDestroyed();
        component->StopTimedWork();
        component->OnDestroyCalled();
        _destroyQueue.push_back(component);
    }
}

void World::RunDestroyQueue() {
    if (_destroyQueue.empty()) return;
    std::vector<GameObject*> freed;
    std::vector<Component*> freedComponents;
    // Callbacks during teardown may call Destroy again; those targets fill the emptied queue and
    // are handled before this function returns.
    while (!_destroyQueue.empty()) {
        std::vector<Object*> queue;
        queue.swap(_destroyQueue);
        for (Object* target : queue) {
            if (auto* object = dynamic_cast<GameObject*>(target)) {
                TearDown(*object, freed);
            } else if (auto* component = dynamic_cast<Component*>(target)) {
                // Its object was torn down earlier in the same run, so the component has had its
                // callbacks and is freed with that object.
                if (component->_tornDown) continue;
                TearDownComponent(*component);
                freedComponents.push_back(component);
            }
        }
    }
    // Takes the dead components off the update lists while their flags can still be read; the
    // erase below frees them.
    CompactLists();
    for (Component* component : freedComponents) {
        GameObject* owner = component->_gameObject;
        if (owner->_tornDown) continue; // goes with its object
        std::erase_if(owner->_components, [component](auto& c) { return c.get() == component; });
        owner->ComponentsChanged();
    }
    FreeObjects(freed);
}

// Tears down and frees within the call, without the queue. The reference is no longer valid once
// this returns.
void World::DestroyImmediate(GameObject& object) {
    std::vector<GameObject*> freed;
    TearDown(object, freed);
    CompactLists();
    FreeObjects(freed);
}

void World::TearDownComponent(Component& c) {
    if (c._tornDown) return;
    // Set before any callback, so a teardown requested from inside OnDisable or OnDestroy returns
    // at the top.
    c._tornDown = true;
    c.MarkDestroyed();
    c.StopTimedWork();
    if (c._enabledState) {
        c._enabledState = false;
        GameCode::Call(&c, "OnDisable", [&c] { c.OnDisable(); });
    }
    // A component that never had Awake, such as one on an object that was never active, gets no
    // OnDestroy either.
    if (c._awoken) GameCode::Call(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    _listsDirty = true;
}

void World::TearDown(GameObject& object, std::vector<GameObject*>& freed) {
    if (object._tornDown) return;
    object._tornDown = true;
    object.MarkDestroyed();
    for (auto& c : object._components) {
        c->MarkDestroyed();
        c->StopTimedWork();
    }
    // Parent first: this object's OnDisable, then its OnDestroy, then the children
    // that are still its children afterwards.
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (c._enabledState) {
            c._enabledState = false;
            GameCode::Call(&c, "OnDisable", [&c] { c.OnDisable(); });
        }
    }
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (c._tornDown) continue;
        c._tornDown = true;
        if (c._awoken) GameCode::Call(&c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    _listsDirty = true;
    // A copy, because callbacks in one child may change the child list. The parent test then
    // leaves out a child that has been moved elsewhere in the meantime.
    std::vector<Transform*> children = object._transform->_children;
    for (Transform* child : children) {
        if (child->_parent == object._transform) TearDown(child->gameObject(), freed);
    }
    // Leave the surviving hierarchy consistent.
    if (Transform* parent = object._transform->_parent; parent && !parent->gameObject()._tornDown) {
        // Applies to the top of the destroyed subtree. Further down, the parent is itself torn
        // down and its child list no longer matters.
        std::erase(parent->_children, object._transform);
        object._transform->_parent = nullptr;
    }
    DetachRoot(object);
    freed.push_back(&object);
}

void World::FreeObjects(std::vector<GameObject*>& freed) {
    if (freed.empty()) return;
    // Collects the addresses of the objects and their components first, so that both queues can be
    // purged with fast lookups before any memory is released.
    std::unordered_set<const Object*> gone;
    for (GameObject* object : freed) {
        gone.insert(object);
        for (auto& c : object->_components)
            gone.insert(c.get());
    }
    std::erase_if(_destroyQueue, [&](Object* o) { return gone.count(o) > 0; });
    std::erase_if(_pendingStarts, [&](Component* c) { return gone.count(c) > 0; });
    // Children first so that no parent is freed while a child still points at it.
    for (auto it = freed.rbegin(); it != freed.rend(); ++it) {
        GameObject* object = *it;
        size_t index = object->_worldIndex;
        if (index >= _objects.size() || _objects[index].get() != object) continue;
        if (index != _objects.size() - 1) {
            // Removal in constant time: with five objects, freeing index 1 moves the one at index
            // 4 into slot 1, corrects its _worldIndex and pops the end. Dropping the owning
            // pointer frees the object with its components.
            std::swap(_objects[index], _objects.back());
            _objects[index]->_worldIndex = index;
        }
        _objects.pop_back();
        --_liveObjects;
    }
    freed.clear();
}

// ---------------------------------------------------------------------------------
// Scenes and templates

void World::LoadScene(std::string_view name, LoadSceneMode mode) {
    // The name is copied because the load runs in a later step, when the caller's view may have
    // expired. An unknown name is not noticed until then.
    _pendingLoads.push_back({std::string(name), mode});
}

Scene* World::GetSceneByName(std::string_view name) const {
    for (auto& scene : _scenes) {
        if (scene->name() == name) return scene.get();
    }
    return nullptr;
}

void World::DontDestroyOnLoad(GameObject& object) {
    // The whole hierarchy moves, even when a child is passed in, because scenes hold roots only.
    GameObject* root = &object.transform().root().gameObject();
    if (!_dontDestroyScene) {
        auto scene = std::make_unique<Scene>();
        scene->_name = "DontDestroyOnLoad";
        scene->_handle = _nextSceneHandle++;
        scene->_loaded = true;
        _dontDestroyScene = scene.get();
        _scenes.push_back(std::move(scene));
    }
    if (root->_scene == _dontDestroyScene) return;
    DetachRoot(*root);
    AttachRoot(*root, _dontDestroyScene);
}

void World::RunPendingSceneLoads() {
    if (_pendingLoads.empty()) return;
    std::vector<PendingLoad> loads;
    // Loads requested while these scenes are torn down or woken go into the emptied list and wait
    // for the next frame.
    loads.swap(_pendingLoads);
    for (auto& load : loads) {
        const SceneBuilder* builder = SceneRegistry::Find(load.name);
        // Looked up before anything is unloaded, so a Single load with an unknown name leaves the
        // present scenes as they are.
        if (!builder) {
            Log::Error(fmt::format("Scene '{}' couldn't be loaded because it is not registered", load.name));
            continue;
        }
        if (load.mode == LoadSceneMode::Single) {
            for (auto& scene : _scenes) {
                if (scene.get() == _dontDestroyScene) continue;
                // Teardown detaches the root from its scene, so the front entry changes each time
                // and the loop moves on. Taking the front afresh also copes with callbacks that
                // alter the list.
                while (!scene->_roots.empty())
                    DestroyImmediate(*scene->_roots.front());
            }
            std::erase_if(_scenes, [&](auto& scene) { return scene.get() != _dontDestroyScene; });
            // Cleared so that the scene created below becomes the active one. An additive load
            // leaves the active scene unchanged.
            _activeScene = nullptr;
        }
        auto scene = std::make_unique<Scene>();
        scene->_name = load.name;
        scene->_handle = _nextSceneHandle++;
        Scene* raw = scene.get();
        _scenes.push_back(std::move(scene));
        if (!_activeScene) _activeScene = raw;

        // Holds back Awake and OnEnable until the builder has finished, so wake-time code finds
        // the whole scene in place.
        BeginBatch();
        _loadingScene = raw;
        (*builder)();
        _loadingScene = nullptr;
        raw->_loaded = true;
        // Objects made by wake-time code land in the active scene.
        EndBatch();
    }
}

GameObject& World::Prototype(const Template& prefab) {
    auto found = _prototypes.find(&prefab);
    // The cache is keyed by the template's address, not its name. An entry whose Ref no longer
    // holds an object is built again and replaced.
    if (found != _prototypes.end() && found->second) return *found->second;
    if (!_prototypeHolder) {
        GameObject& holder = NewObject("[Prototypes]", nullptr);
        // Deactivated before it has children, so prototypes built beneath it are inactive in the
        // hierarchy and their components get no Awake or Start. Keeping it in the
        // DontDestroyOnLoad scene lets it outlast Single loads.
        holder.SetActive(false);
        DontDestroyOnLoad(holder);
        _prototypeHolder = Ref<GameObject>(&holder);
    }
    BeginBatch();
    GameObject& root = NewObject(prefab.name(), &_prototypeHolder->transform());
    if (prefab.valid()) prefab.Build(root);
    EndBatch();
    _prototypes[&prefab] = Ref<GameObject>(&root);
    return root;
}

GameObject& World::Instantiate(const Template& prefab) {
    // The batch delays callbacks until the template has added its components and set them up.
    // Inside an outer batch they wait for that one to end. A template that is not valid yields a
    // bare object with its name.
    BeginBatch();
    GameObject& root = NewObject(prefab.name(), nullptr);
    if (prefab.valid()) prefab.Build(root);
    EndBatch();
    return root;
}

GameObject& World::Instantiate(const Template& prefab, Transform* parent) {
    BeginBatch();
    GameObject& root = NewObject(prefab.name(), parent);
    if (prefab.valid()) prefab.Build(root);
    EndBatch();
    return root;
}

GameObject& World::Instantiate(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
    BeginBatch();
    GameObject& root = NewObject(prefab.name(), parent);
    if (prefab.valid()) prefab.Build(root);
    // Placed before the batch ends, so that Awake and OnEnable already see the final position and
    // rotation.
    root.transform().SetPositionAndRotation(position, rotation);
    EndBatch();
    return root;
}

} // namespace engine
