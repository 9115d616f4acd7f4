#pragma once

#include "engine/core/Object.h"
#include "engine/core/Static.h"

namespace engine {

// The one instance of a component type that the game reaches by a static entry point
// (`Instance()`). Each type keeps its own rule for a second one waking:
//   void Awake() override {
//       if (!_instance.KeepFirst(*this)) { Object::Destroy(gameObject()); return; }
//       ...
//   }
// or `_instance.KeepLast(*this)`, where the newcomer takes over. A duplicate that is not
// kept returns from its wake at once, before it sets anything up. Declared as a static
// (`static inline SingleInstance<T> _instance;`); it is reset with the other statics.
template <class T>
class SingleInstance {
public:
    T* get() const { return _held.get().get(); }

    // First wins: true when `self` holds the place now (it was free, or is already its own).
    bool KeepFirst(T& self) {
        if (T* held = get(); held && held != &self) return false;
        _held = Ref<T>(&self);
        return true;
    }
    // Last wins: `self` takes the place. Returns the instance it replaced, or null when the
    // place was free or already its own.
    T* KeepLast(T& self) {
        T* previous = get();
        _held = Ref<T>(&self);
        return previous == &self ? nullptr : previous;
    }
    // Gives the place up, if `self` holds it.
    void Release(const T& self) {
        if (get() == &self) _held = Ref<T>();
    }

private:
    Static<Ref<T>> _held;
};

} // namespace engine
