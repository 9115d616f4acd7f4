#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Object;

// Shared by an object and every Ref to it. `object` reads null from the moment
// the object is destroyed (not when its memory is finally released).
struct ObjectHandle {
    Object* object = nullptr;
};

// Base of everything the world owns and that game code may hold weakly:
// game objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Stable id of this object for the life of the process.
    uint64_t GetInstanceID() const { return _id; }
    virtual const std::string& name() const = 0;

    // True from the call of Destroy on (also when the world tears the object down).
    // Read from the object itself, not through the shared handle: hot loops check
    // hundreds of objects a call, and the handle lives in an allocation of its own.
    bool IsDestroyed() const { return _destroyed; }
    const std::shared_ptr<ObjectHandle>& handle() const { return _handle; }

    // Deferred destruction: the target stops getting calls at once and is torn down
    // at the end of the frame.
    static void Destroy(Object* target);
    static void Destroy(Object& target) { Destroy(&target); }

protected:
    void MarkDestroyed() {
        _destroyed = true;
        _handle->object = nullptr;
    }
    friend class World;

private:
    uint64_t _id;
    std::shared_ptr<ObjectHandle> _handle;
    bool _destroyed = false;
};

// A weak handle to an object, a component or an interface a component implements.
// It reads null from the moment its target is destroyed; hold one (never a raw
// pointer) for anything kept past the current call.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    void Reset(T* target = nullptr) {
        _ptr = target;
        _handle.reset();
        if (!target) return;
        const Object* object;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            object = dynamic_cast<const Object*>(target);
        }
        if (object) {
            _handle = object->handle();
            if (!_handle->object) _ptr = nullptr;
        } else {
            _ptr = nullptr;
        }
    }

    T* get() const { return _handle && _handle->object ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    template <class U> bool operator==(const Ref<U>& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<ObjectHandle> _handle;
};

// True when the object exists and has not been destroyed: the test game code
// writes where it keeps a raw pointer for the length of a call.
inline bool IsAlive(const Object* object) {
    return object && !object->IsDestroyed();
}

} // namespace engine
