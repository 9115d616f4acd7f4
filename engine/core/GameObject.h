#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
uint32_t NextComponentTypeId();
// A small number per looked-up type, handed out on first use.
template <class T> uint32_t ComponentTypeId() {
    static const uint32_t id = NextComponentTypeId();
    return id;
}
} // namespace detail

class Scene;
class Transform;
class World;
struct Vector3;
struct Quaternion;

// A named node of the scene: a layer, an active flag, a transform and
// components in the order they were added.
class GameObject final : public Object {
public:
    // Creates an object in the world that is current (under `parent` when given,
    // otherwise as a root of the scene being loaded or the active scene).
    static GameObject& Create(std::string_view name = "GameObject", Transform* parent = nullptr);
    // Finds an active object by name (nullptr when none).
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    const std::string& name() const override { return _name; }
    void SetName(std::string_view name) { _name = name; }
    int layer() const { return _layer; }
    void SetLayer(int layer);
    const std::string& tag() const { return _tag; }
    void SetTag(std::string_view tag) { _tag = tag; }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    bool isStatic() const { return _isStatic; }
    void SetStatic(bool value) { _isStatic = value; }

    bool activeSelf() const { return _activeSelf; }
    // Active, and every parent active.
    bool activeInHierarchy() const;
    void SetActive(bool value);

    Transform& transform() const { return *_transform; }
    Scene* scene() const;
    World& world() const { return *_world; }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }

    // The first live component that is a T. Hot paths ask for the same few types again
    // and again, so each answer is kept in a small table by type until the object's
    // components change.
    template <class T> T* GetComponent() const {
        const uint32_t type = detail::ComponentTypeId<T>();
        LookupSlot& slot = _lookup[type % _lookup.size()];
        if (slot.type == type && slot.version == _componentVersion &&
            (!slot.component || !slot.component->IsDestroyed()))
            return static_cast<T*>(slot.match);
        slot.type = type;
        slot.version = _componentVersion;
        slot.component = nullptr;
        slot.match = nullptr;
        for (auto& component : _components) {
            if (component->IsDestroyed()) continue;
            if (auto* match = dynamic_cast<T*>(component.get())) {
                slot.component = component.get();
                slot.match = match;
                return match;
            }
        }
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& component : _components) {
            if (component->IsDestroyed()) continue;
            if (auto* match = dynamic_cast<T*>(component.get())) out.push_back(match);
        }
    }
    // Own object first, then each ancestor; finds disabled components too.
    template <class T> T* GetComponentInParent(bool includeInactive = true) const;
    // Own object first, then depth-first through the children.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> void GetComponentsInParent(std::vector<T*>& out, bool includeInactive = true) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // Changes whenever a component is added to or removed from this object.
    uint32_t componentVersion() const { return _componentVersion; }
    // Changes whenever a component is added to or removed from any object.
    static uint64_t componentEpoch() { return s_componentEpoch; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World& world, std::string_view name);
    void Attach(std::unique_ptr<Component> component);
    void ComponentsChanged() {
        ++_componentVersion;
        ++s_componentEpoch;
    }

    struct LookupSlot {
        uint32_t type = 0;
        uint32_t version = 0;
        Component* component = nullptr;
        void* match = nullptr;
    };
    static inline uint64_t s_componentEpoch = 1;

    World* _world;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _isStatic = false;
    bool _tornDown = false;
    bool _wasActive = false; // active in the hierarchy at the last lifecycle pass
    Scene* _scene = nullptr; // for roots: the scene holding the object
    size_t _worldIndex = 0;  // slot in the world's object list
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    uint32_t _componentVersion = 1;
    mutable std::array<LookupSlot, 4> _lookup{};
};

} // namespace engine

#include "engine/core/Transform.h"

namespace engine {

template <class T> T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* node = _transform; node; node = node->parent()) {
        const GameObject& object = node->gameObject();
        if (!includeInactive && !object.activeInHierarchy()) continue;
        if (T* found = object.GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (int i = 0; i < _transform->childCount(); ++i) {
        if (T* found = _transform->GetChild(i)->gameObject().GetComponentInChildren<T>(includeInactive))
            return found;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    GetComponents<T>(out);
    for (int i = 0; i < _transform->childCount(); ++i) {
        _transform->GetChild(i)->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <class T> void GameObject::GetComponentsInParent(std::vector<T*>& out, bool includeInactive) const {
    for (const Transform* node = _transform; node; node = node->parent()) {
        const GameObject& object = node->gameObject();
        if (!includeInactive && !object.activeInHierarchy()) continue;
        object.GetComponents<T>(out);
    }
}

template <class T> T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return _gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> void Component::GetComponents(std::vector<T*>& out) const {
    _gameObject->GetComponents<T>(out);
}
template <class T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    _gameObject->GetComponentsInChildren<T>(out, includeInactive);
}
template <class T> void Component::GetComponentsInParent(std::vector<T*>& out, bool includeInactive) const {
    _gameObject->GetComponentsInParent<T>(out, includeInactive);
}

} // namespace engine
