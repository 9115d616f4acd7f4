#pragma once

#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// Statics of the game (singleton handles, static events, counters, flags) register
// a reset here; the resets run when the last live world shuts down (a world made and
// shut down while another lives leaves the outer one's statics alone), so each test and
// each run starts clean.
class StaticResets {
public:
    // The returned id takes the reset back out (Unregister), for a holder that goes away.
    static size_t Register(std::function<void()> reset);
    static void Unregister(size_t id);
    static void RunAll();
};

// A static value that returns to its initial value when the last world shuts down.
// Meant for statics only (a static data member or a function's static):
//   static inline Static<bool> IsFreezed{false};
// One made anywhere else takes its reset back when it is destroyed.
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
        _reset = StaticResets::Register([this] { Reset(); });
    }
    ~Static() {
        StaticResets::Unregister(_reset);
        get().~T();
    }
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
    size_t _reset = 0;
};

} // namespace engine
