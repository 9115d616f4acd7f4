#pragma once

#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// Statics of the game (singleton handles, static events, counters, flags) register
// a reset here; every world runs all resets when it shuts down, so each test and
// each run starts clean.
class StaticResets {
public:
    static void Register(std::function<void()> reset);
    static void RunAll();
};

// A static value that returns to its initial value when the world shuts down.
//   static inline Static<bool> IsFreezed{false};
template <class T>
class Static {
public:
    Static() : Static(std::in_place) {}
    template <class First, class... Rest,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<First>, std::in_place_t>>>
    explicit Static(First&& first, Rest&&... rest)
        : Static(std::in_place, std::forward<First>(first), std::forward<Rest>(rest)...) {}
    template <class... Args>
    explicit Static(std::in_place_t, Args&&... args) {
        _construct = [saved = std::make_tuple(std::decay_t<Args>(args)...)](void* place) {
            std::apply([place](const auto&... a) { new (place) T(a...); }, saved);
        };
        _construct(&_storage);
        StaticResets::Register([this] { Reset(); });
    }
    ~Static() { get().~T(); }
    Static(const Static&) = delete;
    Static& operator=(const Static&) = delete;

    template <class U>
    Static& operator=(U&& value) {
        get() = std::forward<U>(value);
        return *this;
    }
    T& get() { return *std::launder(reinterpret_cast<T*>(&_storage)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(&_storage)); }
    operator T&() { return get(); }
    operator const T&() const { return get(); }
    T* operator->() { return &get(); }
    const T* operator->() const { return &get(); }
    void Reset() {
        get().~T();
        _construct(&_storage);
    }

private:
    alignas(T) unsigned char _storage[sizeof(T)];
    std::function<void(void*)> _construct;
};

} // namespace engine
