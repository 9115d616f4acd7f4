/*
 * Stores state of objects and components and passes real changes of active or enabled state to the
 * World. Setters write the new value before that call, so the World can read it. Hierarchy queries
 * go through the transform, which must already be set.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <atomic>

namespace engine {

uint32_t detail::NextComponentTypeId() {
    static std::atomic<uint32_t> next{0};
    // Ids start at 1, since 0 marks an empty lookup slot.
    return ++next;
}

GameObject::GameObject(World& world, std::string_view name) : _world(&world), _name(name) {}

GameObject::~GameObject() {
    // The transform (first component) goes last: other components may still read it.
    while (!_components.empty()) {
        // Makes answers cached by GetComponent stale before the component they may point to is
        // freed.
        ComponentsChanged();
        _components.pop_back();
    }
}

bool GameObject::activeInHierarchy() const {
    if (!_activeSelf) return false;
    Transform* parent = _transform->parent();
    return parent ? parent->gameObject().activeInHierarchy() : true;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    _world->Sync(*this);
}

void GameObject::SetLayer(int layer) {
    // Layer 40 becomes 31; if the object is already on 31, the revision stays put.
    const int clamped = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
    if (clamped != _layer && _world) ++_world->_layerRevision;
    _layer = clamped;
}

Scene* GameObject::scene() const {
    const GameObject* root = &_transform->root().gameObject();
    return root->_scene;
}

Transform& Component::transform() const {
    return *_gameObject->_transform;
}

const std::string& Component::name() const {
    return _gameObject->name();
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // The new flag is kept here; only the World's update is skipped.
    if (!_gameObject || _tornDown) return;
    _gameObject->world().SyncComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject->activeInHierarchy();
}

} // namespace engine
