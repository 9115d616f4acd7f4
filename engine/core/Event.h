#pragma once

#include "engine/core/GameCode.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// What Add returns and Remove takes.
struct Connection {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Connection&) const = default;
};

// A multicast event. Raising with no listener is safe; a raise walks the list as it
// was when the raise began, so a handler may remove itself or others (they still
// run in that raise, and not in the next). The same function added twice runs
// twice; one Remove drops one copy.
template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Add(Handler handler) { return Insert(std::move(handler), nullptr); }
    // The handler is dropped once `owner` is destroyed.
    Connection Add(const Object* owner, Handler handler) {
        return Insert(std::move(handler), owner ? owner->handle() : nullptr);
    }
    Connection Add(const Object& owner, Handler handler) { return Add(&owner, std::move(handler)); }

    bool Remove(Connection connection) {
        if (!connection || !_slots) return false;
        auto next = std::make_shared<std::vector<Slot>>(*_slots);
        for (auto it = next->begin(); it != next->end(); ++it) {
            if (it->id == connection.id) {
                next->erase(it);
                _slots = std::move(next);
                return true;
            }
        }
        return false;
    }
    void Clear() { _slots.reset(); }
    bool Empty() const { return !_slots || _slots->empty(); }
    size_t Count() const { return _slots ? _slots->size() : 0; }

    void Invoke(Args... args) const {
        if (!_slots) return;
        auto snapshot = _slots;
        // Dead owners' handlers go before any handler runs: a handler may destroy
        // whatever holds this event.
        for (const Slot& slot : *snapshot) {
            if (slot.owned && !slot.owner->object) {
                const_cast<Event*>(this)->PruneDeadOwners();
                break;
            }
        }
        for (const Slot& slot : *snapshot) {
            if (slot.owned && !slot.owner->object) continue;
            // A handler that throws fails alone (see GameCode); its owner, a component, is disabled.
            GameCode::Call(slot.owned ? slot.owner->object : nullptr, "An event handler", [&] { slot.handler(args...); });
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Slot {
        uint64_t id;
        Handler handler;
        std::shared_ptr<ObjectHandle> owner;
        bool owned;
    };

    Connection Insert(Handler handler, std::shared_ptr<ObjectHandle> owner) {
        auto next =
            _slots ? std::make_shared<std::vector<Slot>>(*_slots) : std::make_shared<std::vector<Slot>>();
        uint64_t id = NextId();
        bool owned = owner != nullptr;
        next->push_back(Slot{id, std::move(handler), std::move(owner), owned});
        _slots = std::move(next);
        return Connection{id};
    }
    void PruneDeadOwners() {
        if (!_slots) return;
        auto next = std::make_shared<std::vector<Slot>>(*_slots);
        std::erase_if(*next, [](const Slot& slot) { return slot.owned && !slot.owner->object; });
        _slots = std::move(next);
    }
    static uint64_t NextId() {
        static uint64_t counter = 0;
        return ++counter;
    }

    std::shared_ptr<const std::vector<Slot>> _slots;
};

// The list of callbacks that content wires to an object (a button's click, a
// volume's enter): the same event, with the wiring vocabulary.
template <class... Args> class SceneEvent {
public:
    Connection AddListener(std::function<void(Args...)> handler) { return _event.Add(std::move(handler)); }
    Connection AddListener(const Object* owner, std::function<void(Args...)> handler) {
        return _event.Add(owner, std::move(handler));
    }
    bool RemoveListener(Connection connection) { return _event.Remove(connection); }
    void RemoveAllListeners() { _event.Clear(); }
    void Invoke(Args... args) const { _event.Invoke(args...); }
    size_t Count() const { return _event.Count(); }

private:
    Event<Args...> _event;
};

// Keeps one subscription and removes it when destroyed: a member of a component
// that listens to another object's event, so nothing calls into it once it is gone.
class Subscription {
public:
    Subscription() = default;
    // `host` is the object that owns the event (none for a static event): once it is
    // destroyed the event is gone with it and there is nothing to remove.
    template <class... Args>
    Subscription(Event<Args...>& event, Connection connection, const Object* host = nullptr) {
        std::shared_ptr<ObjectHandle> hostHandle = host ? host->handle() : nullptr;
        _remove = [&event, connection, hostHandle] {
            if (hostHandle && !hostHandle->object) return;
            event.Remove(connection);
        };
    }
    Subscription(Subscription&& other) noexcept : _remove(std::move(other._remove)) {
        other._remove = nullptr;
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _remove = std::move(other._remove);
            other._remove = nullptr;
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (_remove) _remove();
        _remove = nullptr;
    }
    explicit operator bool() const { return static_cast<bool>(_remove); }

private:
    std::function<void()> _remove;
};

} // namespace engine
