#pragma once

#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputActionAsset;

// A named set of actions ("Player") that is enabled and disabled together.
class InputActionMap {
public:
    explicit InputActionMap(std::string name = {});
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return _name; }
    const std::string& id() const { return _id; }
    void SetId(std::string id) { _id = std::move(id); }
    InputActionAsset* asset() const { return _asset; }

    const std::vector<std::unique_ptr<InputAction>>& actions() const { return _actions; }
    // Throws InputAssetError when the map already has an action of that name.
    InputAction& AddAction(std::string name, InputActionType type = InputActionType::Value,
                           std::string_view binding = {}, std::string_view interactions = {},
                           std::string_view processors = {}, std::string expectedControlType = {});
    // By name (case-insensitive) or id. Null when missing, unless `throwIfNotFound`: then
    // InputAssetError naming the action and the map.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    InputAction& operator[](std::string_view name) const { return *FindAction(name, true); }

    // Every binding of every action, as the map lists them (a composite followed by its parts).
    std::vector<InputBinding> bindings() const;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    bool enabled() const;

    // Only bindings that pass the mask bind to controls (see InputBinding::Matches).
    const std::optional<InputBinding>& bindingMask() const { return _bindingMask; }
    void SetBindingMask(std::optional<InputBinding> mask);

private:
    friend class InputAction;
    friend class InputActionAsset;

    std::string _name;
    std::string _id;
    InputActionAsset* _asset = nullptr;
    std::vector<std::unique_ptr<InputAction>> _actions;
    std::optional<InputBinding> _bindingMask;
    int64_t _nextBindingOrder = 0;
};

} // namespace engine
