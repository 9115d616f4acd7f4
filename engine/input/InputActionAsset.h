#pragma once

#include "engine/input/InputActionMap.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputControlScheme.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputDevice;

// A malformed action asset, or a map or action looked up with its error flag on that
// the asset lacks. The message names what is missing or wrong.
class InputAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Action maps and control schemes, usually read from a JSON action asset:
//   { "name": "GameControls",
//     "maps": [ { "name": "Player", "id": "...",
//                 "actions": [ { "name": "Move", "type": "PassThrough", "id": "...",
//                                "expectedControlType": "Vector2", "processors": "",
//                                "interactions": "", "initialStateCheck": true } ],
//                 "bindings": [ { "name": "WASD", "id": "...", "path": "2DVector", "interactions": "",
//                                 "processors": "", "groups": "", "action": "Move",
//                                 "isComposite": true, "isPartOfComposite": false },
//                               { "name": "up", "path": "<Keyboard>/w", ..., "isPartOfComposite": true } ] }
//                               ],
//     "controlSchemes": [ { "name": "KM", "bindingGroup": "KM",
//                           "devices": [ { "devicePath": "<Keyboard>", "isOptional": false, "isOR": false } ]
//                           } ] }
// Omitted fields take their defaults ("type" Value, "initialStateCheck" true for value
// actions); a composite's parts follow it and belong to its action.
class InputActionAsset {
public:
    explicit InputActionAsset(std::string name = {});
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Throws InputAssetError for malformed JSON or a field of the wrong kind, naming it.
    // A binding for an action the map lacks is logged as a warning and left out.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, std::string_view name = {});
    // Throws InputAssetError naming the file when it cannot be read.
    static std::unique_ptr<InputActionAsset> LoadFromFile(const std::filesystem::path& file);

    const std::string& name() const { return _name; }

    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return _maps; }
    InputActionMap& AddActionMap(std::string name);
    // By name (case-insensitive) or id; null when missing unless `throwIfNotFound`.
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", or an action name searched in every map.
    InputAction* FindAction(std::string_view path, bool throwIfNotFound = false) const;
    // Every action of every map, in order.
    std::vector<InputAction*> actions() const;

    const std::vector<InputControlScheme>& controlSchemes() const { return _schemes; }
    void AddControlScheme(InputControlScheme scheme) { _schemes.push_back(std::move(scheme)); }
    const InputControlScheme* FindControlScheme(std::string_view name) const;
    // -1 when the asset has no scheme of that name.
    int FindControlSchemeIndex(std::string_view name) const;

    void Enable();
    void Disable();
    bool enabled() const;

    const std::optional<InputBinding>& bindingMask() const { return _bindingMask; }
    void SetBindingMask(std::optional<InputBinding> mask);
    // Restricts binding to these devices (ids); nullopt binds to every device.
    const std::optional<std::vector<int>>& devices() const { return _devices; }
    void SetDevices(std::optional<std::vector<InputDevice*>> devices);

private:
    void MarkAllDirty();

    std::string _name;
    std::vector<std::unique_ptr<InputActionMap>> _maps;
    std::vector<InputControlScheme> _schemes;
    std::optional<InputBinding> _bindingMask;
    std::optional<std::vector<int>> _devices;
};

} // namespace engine
