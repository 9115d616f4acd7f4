#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// A behaviour attached to a game object. The world calls the virtual steps below
// as the lifecycle and the frame go (see docs/ENGINE.md for the exact order).
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const override;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = true) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> void GetComponentsInParent(std::vector<T*>& out, bool includeInactive = true) const;

    // Lifecycle and frame steps, all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A type that does not override a frame step is dropped from that step's list
    // after its first call (never call these base versions from an override).
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, from the physics layer.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Root motion from an animator on this object (only when a component takes it).
    virtual void OnAnimatorMove() {}
    // The object's parent (or an ancestor's) changed.
    virtual void OnTransformParentChanged() {}

protected:
    // Engine-side hooks for components that own time-based work (routines stop when
    // their object is deactivated or destroyed, not when the component is disabled).
    // Called when the object stops being active in the hierarchy and when the
    // component or its object is destroyed.
    virtual void StopTimedWork() {}
    // Engine-side hook, called once when Destroy is called on the component or its
    // object, before the deferred teardown (services that must let go of it sooner
    // than its OnDisable, such as the physics step, hear of it here).
    virtual void OnDestroyCalled() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledState = false; // OnEnable ran and OnDisable has not
    bool _started = false;
    bool _startQueued = false;
    bool _tornDown = false;
    // Which frame steps the concrete type overrides, so the world only calls those.
    bool _wantsUpdate = true;
    bool _wantsLateUpdate = true;
    bool _wantsFixedUpdate = true;
    bool _listed = false;
};

} // namespace engine
