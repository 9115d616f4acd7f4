#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class World;

// An engine service with steps in the frame (physics, input, animation, render...).
// Each step is optional; within a step, systems run by Order(), then by creation.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual int Order() const { return 0; }

    virtual void OnInput() {}             // 1. devices polled, actions and their callbacks
    virtual void OnFixedPhaseBegin() {}   // 2. before the first step of the frame
    virtual void OnBeforePhysicsStep() {} //    after FixedUpdate: batched queries complete
    virtual void OnPhysicsStep(float) {}  //    the step, then trigger and collision callbacks
    virtual void OnAfterPhysicsStep() {}  //    routines and tasks waiting for the step
    virtual void OnBeforeUpdate() {}      // 3. (interpolated poses written) before Update
    virtual void OnAfterUpdate() {}       // 4. routines, tasks, tweens
    virtual void OnAnimate() {}           // 5. animation players
    virtual void OnAfterLateUpdate() {}   // 6. IK solvers
    virtual void OnCameras() {}           // 7. cameras choose and move
    virtual void OnRender() {}            //    draw
    virtual void OnEndOfFrame() {}        // 8. end-of-frame waits, before destruction
    virtual void OnShutdown() {}          // the world is closing; objects still exist
};

// The engine instance: owns every object, the scenes, the clock and the systems,
// and runs the frame. One world is current at a time; statics reach it through
// World::Current().
class World {
public:
    struct Options {
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 0.3333f;
    };

    World();
    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // One frame, `unscaledDeltaTime` seconds after the previous one.
    void Frame(float unscaledDeltaTime);

    // Systems are made on first use and live as long as the world.
    template <class T>
    T& System() {
        auto key = std::type_index(typeid(T));
        auto found = _systemIndex.find(key);
        if (found != _systemIndex.end()) return static_cast<T&>(*found->second);
        auto system = std::make_unique<T>(*this);
        T& result = *system;
        AddSystem(key, std::move(system));
        return result;
    }
    template <class T>
    T* FindSystem() const {
        auto found = _systemIndex.find(std::type_index(typeid(T)));
        return found == _systemIndex.end() ? nullptr : static_cast<T*>(found->second);
    }

    // Wall-clock UTC time source (tests inject a fixed one).
    void SetUtcClock(std::function<DateTime()> clock) { _utcClock = std::move(clock); }
    DateTime UtcNow() const;

    // Scenes.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* GetActiveScene() const { return _activeScene; }
    Scene* GetSceneByName(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }
    void DontDestroyOnLoad(GameObject& object);

    // Objects from templates: a fresh hierarchy, awake and enabled before return.
    GameObject& Instantiate(const Template& prefab);
    GameObject& Instantiate(const Template& prefab, Transform* parent);
    GameObject& Instantiate(const Template& prefab, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);

    // The template's hierarchy built once per world under an inactive holder and never
    // woken: what a template holds (its components and their authored fields) can be
    // read without making a live copy.
    GameObject& Prototype(const Template& prefab);

    // Lifecycle calls for objects built inside a batch wait until the batch ends, so
    // that every Awake/OnEnable of a load or an instantiation runs before any use.
    void BeginBatch();
    void EndBatch();

    void Destroy(Object* target);
    // Grows whenever an object's layer changes, so that a service that follows layers
    // (the physics layer) looks again only then.
    uint32_t layerRevision() const { return _layerRevision; }
    // Tears down at once (scene unloads and world shutdown use it).
    void DestroyImmediate(GameObject& object);

    template <class T>
    T* FindFirstObjectOfType(bool includeInactive = false) const {
        for (auto& object : _objects) {
            if (!object || object->IsDestroyed()) continue;
            if (!includeInactive && !object->activeInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& object : _objects) {
            if (!object || object->IsDestroyed()) continue;
            if (!includeInactive && !object->activeInHierarchy()) continue;
            object->GetComponents<T>(out);
        }
    }
    size_t objectCount() const { return _liveObjects; }
    GameObject* FindObjectByName(std::string_view name) const;

    // The movable steps of the frame (see PlayerLoop).
    const PlayerLoop& playerLoop() const { return _playerLoop; }
    void SetPlayerLoop(PlayerLoop loop) { _playerLoop = std::move(loop); }

    // Runs `fn` when this world shuts down (after every object is gone).
    void OnShutdown(std::function<void()> fn) { _shutdownHooks.push_back(std::move(fn)); }

    bool inFixedStep() const { return _inFixedStep; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    uint32_t _layerRevision = 0;

    void AddSystem(std::type_index key, std::unique_ptr<WorldSystem> system);
    GameObject& NewObject(std::string_view name, Transform* parent);
    void Sync(GameObject& object);
    void SyncComponent(Component& component);
    void SyncTree(GameObject& object, bool parentActive);
    void SyncOne(Component& component, bool active);
    void RunPendingStarts();
    void RunPendingSceneLoads();
    void RunDestroyQueue();
    void TearDown(GameObject& object, std::vector<GameObject*>& freed);
    void TearDownComponent(Component& component);
    void FreeObjects(std::vector<GameObject*>& freed);
    void CompactLists();
    void AttachRoot(GameObject& object, Scene* scene);
    void DetachRoot(GameObject& object);
    template <class Fn>
    void ForSystems(Fn&& fn) {
        // A system made during a step joins from the next step on: walk the order as
        // it stood when the step began.
        _phaseSystems.clear();
        for (auto& system : _systems)
            _phaseSystems.push_back(system.get());
        for (size_t i = 0; i < _phaseSystems.size(); ++i)
            fn(*_phaseSystems[i]);
    }

    Options _options;
    std::vector<std::unique_ptr<GameObject>> _objects;
    size_t _liveObjects = 0;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _dontDestroyScene = nullptr;
    Scene* _loadingScene = nullptr;
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
    };
    std::vector<PendingLoad> _pendingLoads;
    int _nextSceneHandle = 1;

    Ref<GameObject> _prototypeHolder;
    std::unordered_map<const Template*, Ref<GameObject>> _prototypes;

    int _batchDepth = 0;
    std::vector<Ref<GameObject>> _batchObjects;

    std::vector<Component*> _pendingStarts;
    std::vector<Component*> _updateList;
    std::vector<Component*> _lateUpdateList;
    std::vector<Component*> _fixedUpdateList;
    bool _listsDirty = false;

    std::vector<Object*> _destroyQueue;

    std::vector<std::unique_ptr<WorldSystem>> _systems;
    std::vector<WorldSystem*> _phaseSystems;
    PlayerLoop _playerLoop = PlayerLoop::Default();
    std::unordered_map<std::type_index, WorldSystem*> _systemIndex;
    std::function<DateTime()> _utcClock;
    std::vector<std::function<void()>> _shutdownHooks;

    double _fixedAccumulator = 0;
    bool _inFixedStep = false;
    bool _shuttingDown = false;
    World* _previous = nullptr;
};

} // namespace engine
