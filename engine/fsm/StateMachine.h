#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// The short name of a type ("IdleState" for Korvane::CharacterThirdPerson::IdleState).
std::string ShortTypeName(const std::type_info& type);

// One state of a StateMachine. Every step is optional.
class State {
public:
    virtual ~State() = default;
    virtual void Enter() {}
    virtual void Run() {}
    virtual void RunFixed() {}
    virtual void Exit() {}
};

// A finite state machine whose states are objects keyed by their type.
//  - Run(): takes the first transition, in the order added, whose source is the
//    current state, whose target is not the current state and whose condition
//    holds; then runs the current state's frame step.
//  - RunFixed(): only the current state's physics step.
//  - Entering a state always runs the current state's Exit first, also when it
//    enters the state it is in.
//  - Entering a state that was never added throws
//    "You didn't add the <Name> state!".
template <class Owner> class StateMachine {
public:
    explicit StateMachine(Owner& owner) : _owner(&owner) {}
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    Owner& owner() const { return *_owner; }

    template <class S, class... Args> S& AddState(Args&&... args) {
        auto state = std::make_unique<S>(std::forward<Args>(args)...);
        S& result = *state;
        _states[std::type_index(typeid(S))] = std::move(state);
        return result;
    }
    // Adds (or replaces) a state object made elsewhere, keyed by its dynamic type.
    void AddState(std::unique_ptr<State> state) {
        if (!state) return;
        auto key = std::type_index(typeid(*state));
        _states[key] = std::move(state);
    }
    template <class S> bool HasState() const { return _states.count(std::type_index(typeid(S))) > 0; }
    template <class S> S* GetState() const {
        auto found = _states.find(std::type_index(typeid(S)));
        return found == _states.end() ? nullptr : static_cast<S*>(found->second.get());
    }

    template <class From, class To> void AddTransition(std::function<bool()> condition) {
        _transitions.push_back(
            {std::type_index(typeid(From)), std::type_index(typeid(To)), &typeid(To), std::move(condition)});
    }

    template <class S> void Enter() { EnterState(std::type_index(typeid(S)), typeid(S)); }
    // Enters the state of a type known only at run time (one remembered earlier).
    void Enter(const std::type_info& type) { EnterState(std::type_index(type), type); }
    template <class S> bool IsIn() const { return _current && _currentType == std::type_index(typeid(S)); }
    State* current() const { return _current; }
    std::type_index currentType() const { return _currentType; }
    // The current state's type (void's before any state was entered).
    const std::type_info& currentTypeInfo() const { return *_currentTypeInfo; }

    void Run() {
        for (auto& transition : _transitions) {
            if (!_current || transition.from != _currentType || transition.to == _currentType) continue;
            if (!transition.condition || !transition.condition()) continue;
            EnterState(transition.to, *transition.toType);
            break;
        }
        if (_current) _current->Run();
    }
    void RunFixed() {
        if (_current) _current->RunFixed();
    }

private:
    struct Transition {
        std::type_index from;
        std::type_index to;
        const std::type_info* toType;
        std::function<bool()> condition;
    };

    void EnterState(std::type_index key, const std::type_info& type) {
        auto found = _states.find(key);
        if (found == _states.end())
            throw std::logic_error("You didn't add the <" + ShortTypeName(type) + "> state!");
        if (_current) _current->Exit();
        _current = found->second.get();
        _currentType = key;
        _currentTypeInfo = &type;
        _current->Enter();
    }

    Owner* _owner;
    std::unordered_map<std::type_index, std::unique_ptr<State>> _states;
    std::vector<Transition> _transitions;
    State* _current = nullptr;
    std::type_index _currentType = std::type_index(typeid(void));
    const std::type_info* _currentTypeInfo = &typeid(void);
};

} // namespace engine
