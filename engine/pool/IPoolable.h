#pragma once

namespace engine {

// Implemented by components of pooled objects that reset themselves for reuse. The pool
// calls these on every component of the copy and of its children, inactive ones included.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    // After the copy was placed and activated (its OnEnable already ran).
    virtual void OnSpawn() {}
    // When the copy goes back, before it is deactivated (still during the Despawn call).
    virtual void OnDespawn() {}
};

} // namespace engine
