/*
 * Owns a map's actions and applies lookups, switching and mask changes to them as a group. Each
 * binding is stored in its action, and `bindings` rebuilds the map-wide list from the order
 * numbers kept beside them. An action gets its back pointer to the map before its first binding is
 * added here.
 */
#include "engine/input/InputActionMap.h"

#include "engine/input/InputActionAsset.h"
#include "engine/input/InputControlPath.h"

#include <algorithm>
#include <fmt/format.h>

namespace engine {

InputActionMap::InputActionMap(std::string name) : _name(std::move(name)) {}

InputActionMap::~InputActionMap() {
    // Actions go first, while the map they read their masks from still exists.
    _actions.clear();
}

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string_view binding,
                                       std::string_view interactions, std::string_view processors,
                                       std::string expectedControlType) {
    // FindAction also matches ids, so a name equal to another action's id is refused too.
    if (FindAction(name)) {
        throw InputAssetError(fmt::format("Action map '{}' already has an action '{}'", _name, name));
    }
    auto action = std::make_unique<InputAction>(std::move(name), type, std::string_view{}, interactions,
                                                processors, std::move(expectedControlType));
    // Comes before AddBinding, so that anything the action reads through its map is already
    // reachable. That is why the constructor above gets an empty binding.
    action->_map = this;
    InputAction& result = *action;
    _actions.push_back(std::move(action));
    if (!binding.empty()) result.AddBinding(binding);
    return result;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& action : _actions) {
        if (InputControlPath::EqualsIgnoreCase(action->name(), nameOrId) || action->id() == nameOrId) {
            return action.get();
        }
    }
    if (throwIfNotFound) {
        throw InputAssetError(fmt::format("Cannot find action '{}' in action map '{}'", nameOrId, _name));
    }
    return nullptr;
}

// Only top-level bindings are sorted, and each composite then brings its parts along. If Move
// holds orders 0 and 2 and Fire holds 1, the result runs Move, Fire, Move. This relies on _parsed
// having an entry for each index of _bindings.
std::vector<InputBinding> InputActionMap::bindings() const {
    struct Item {
        int64_t order;
        const InputAction* action;
        int index;
    };
    std::vector<Item> tops;
    for (auto& action : _actions) {
        for (int i = 0; i < static_cast<int>(action->_bindings.size()); ++i) {
            if (!action->_bindings[i].isPartOfComposite)
                tops.push_back({action->_parsed[i].order, action.get(), i});
        }
    }
    std::stable_sort(tops.begin(), tops.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    std::vector<InputBinding> list;
    for (const Item& item : tops) {
        const auto& own = item.action->_bindings;
        list.push_back(own[item.index]);
        if (!own[item.index].isComposite) continue;
        // Parts sit directly behind their composite in the same action, so the first entry that is
        // not a part ends the run.
        for (size_t j = item.index + 1; j < own.size() && own[j].isPartOfComposite; ++j)
            list.push_back(own[j]);
    }
    return list;
}

void InputActionMap::Enable() {
    for (auto& action : _actions)
        action->Enable();
}

void InputActionMap::Disable() {
    for (auto& action : _actions)
        action->Disable();
}

bool InputActionMap::enabled() const {
    return std::any_of(_actions.begin(), _actions.end(), [](auto& action) { return action->enabled(); });
}

void InputActionMap::SetBindingMask(std::optional<InputBinding> mask) {
    _bindingMask = std::move(mask);
    for (auto& action : _actions)
        action->MarkDirty();
}

} // namespace engine
