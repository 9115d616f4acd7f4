/*
 * Turns a JSON action asset into a tree of maps, actions, bindings and control schemes, then
 * serves lookups and bulk switches over that tree. LoadFromFile reads the text and hands it to
 * FromJson, which builds the asset through AddActionMap and AddControlScheme and throws on
 * malformed fields, so a caller gets a complete asset or none. Within a map the actions are read
 * before the bindings, because a binding finds its owner among actions already added. Later
 * changes to the binding mask or device list are stored first and then announced by marking the
 * actions dirty.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/core/Log.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

using nlohmann::json;

namespace {

// Reads the fields of one JSON object, naming the asset and the object in every error.
class Fields {
public:
    // Keeps a reference to the object, so the parsed document must outlive it; the location text
    // is its own copy.
    Fields(const json& object, std::string where) : _object(object), _where(std::move(where)) {}

    // A missing key and an explicit null both give the fallback, while a present empty string is
    // returned as it is. A value of another type throws instead of being converted.
    std::string String(const char* key, std::string fallback = {}) const {
        auto found = _object.find(key);
        if (found == _object.end() || found->is_null()) return fallback;
        if (!found->is_string()) throw InputAssetError(fmt::format("{}: \"{}\" must be a text", _where, key));
        return found->get<std::string>();
    }
    bool Bool(const char* key, bool fallback) const {
        auto found = _object.find(key);
        if (found == _object.end() || found->is_null()) return fallback;
        if (!found->is_boolean())
            throw InputAssetError(fmt::format("{}: \"{}\" must be true or false", _where, key));
        return found->get<bool>();
    }
    // The pointer leads into the parsed document, so it stays usable after this Fields object is
    // gone. Null means an absent optional list; an empty list gives a valid pointer even when the
    // list is required.
    const json* List(const char* key, bool required) const {
        auto found = _object.find(key);
        if (found == _object.end() || found->is_null()) {
            if (required) throw InputAssetError(fmt::format("{} has no \"{}\" list", _where, key));
            return nullptr;
        }
        if (!found->is_array()) throw InputAssetError(fmt::format("{}: \"{}\" must be a list", _where, key));
        return &*found;
    }
    bool Has(const char* key) const { return _object.contains(key) && !_object[key].is_null(); }

private:
    const json& _object;
    std::string _where;
};

// Without this check a list or number would pass for an object with no fields, since find on a
// non-object simply reports no match. Returning the argument lets the call sit inside a Fields
// constructor.
const json& JsonObject(const json& value, const std::string& where) {
    if (!value.is_object()) throw InputAssetError(fmt::format("{} is not a JSON object", where));
    return value;
}

} // namespace

InputActionAsset::InputActionAsset(std::string name) : _name(std::move(name)) {}

InputActionAsset::~InputActionAsset() {
    // The maps go while the other members still exist. Left to the implicit order, _devices and
    // _bindingMask, declared after _maps, would be destroyed first, and anything reaching them
    // through a map's asset pointer would find them gone.
    _maps.clear();
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view name) {
    json root;
    // The placeholder serves error texts only; the asset's own name falls back to the argument,
    // even an empty one.
    std::string label = name.empty() ? std::string("(unnamed)") : std::string(name);
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& error) {
        // Not only syntax: a number beyond the range of a double is an out_of_range error.
        throw InputAssetError(
            fmt::format("Input action asset '{}' is not valid JSON: {}", label, error.what()));
    }
    std::string where = fmt::format("Input action asset '{}'", label);
    JsonObject(root, where);
    Fields top(root, where);
    auto asset = std::make_unique<InputActionAsset>(top.String("name", std::string(name)));
    // From here on errors use the name the JSON gives: text loaded as 'controls' that calls itself
    // 'GameControls' is reported as 'GameControls'. `top` keeps the earlier label.
    if (!asset->_name.empty() && asset->_name != label) {
        label = asset->_name;
        where = fmt::format("Input action asset '{}'", label);
    }

    // A fresh Fields carries the updated label. The reference outlives that temporary because it
    // points into `root`.
    const json& maps = *Fields(root, where).List("maps", true);
    for (size_t m = 0; m < maps.size(); ++m) {
        // The index identifies the map until its name has been read; the text is then rebuilt
        // around the name. Actions and schemes below follow the same two steps.
        std::string mapWhere = fmt::format("{}: map #{}", where, m);
        Fields mapFields(JsonObject(maps[m], mapWhere), mapWhere);
        std::string mapName = mapFields.String("name");
        if (mapName.empty()) throw InputAssetError(fmt::format("{} has no name", mapWhere));
        // Case is ignored, so 'Player' and 'player' clash. If both were kept, a lookup by name
        // could reach only the first.
        if (asset->FindActionMap(mapName)) {
            throw InputAssetError(fmt::format("{} has two maps called '{}'", where, mapName));
        }
        mapWhere = fmt::format("{}: map '{}'", where, mapName);
        Fields named(maps[m], mapWhere);
        InputActionMap& map = asset->AddActionMap(mapName);
        map.SetId(named.String("id"));

        if (const json* actions = named.List("actions", false)) {
            for (size_t a = 0; a < actions->size(); ++a) {
                std::string actionWhere = fmt::format("{}: action #{}", mapWhere, a);
                Fields f(JsonObject((*actions)[a], actionWhere), actionWhere);
                std::string actionName = f.String("name");
                if (actionName.empty()) throw InputAssetError(fmt::format("{} has no name", actionWhere));
                actionWhere = fmt::format("{}: action '{}'", mapWhere, actionName);
                Fields action(JsonObject((*actions)[a], actionWhere), actionWhere);
                std::string typeText = action.String("type", "Value");
                auto type = ParseInputActionType(typeText);
                if (!type)
                    throw InputAssetError(fmt::format("{} has an unknown type '{}'", actionWhere, typeText));
                // AddAction refuses duplicates too, but its message names just the map and the
                // action; this one also names the asset.
                if (map.FindAction(actionName)) {
                    throw InputAssetError(fmt::format("{} appears twice", actionWhere));
                }
                // The binding argument stays empty because bindings come from their own list
                // below. The reference survives later additions, as the map holds each action
                // through a unique_ptr.
                InputAction& added =
                    map.AddAction(actionName, *type, {}, action.String("interactions"),
                                  action.String("processors"), action.String("expectedControlType"));
                std::string id = action.String("id");
                // An absent or empty id leaves whatever id the action already has.
                if (!id.empty()) added.SetId(id);
                added.SetInitialStateCheck(action.Bool("initialStateCheck", *type == InputActionType::Value));
            }
        }

        if (const json* bindings = named.List("bindings", false)) {
            // These two carry a composite over to the parts that follow it, and start afresh for
            // each map. They are separate because a composite may be open while its owner is
            // unknown: inComposite true with a null compositeOwner means that the parts are
            // expected but have nowhere to go.
            InputAction* compositeOwner = nullptr;
            bool inComposite = false;
            for (size_t b = 0; b < bindings->size(); ++b) {
                std::string bindingWhere = fmt::format("{}: binding #{}", mapWhere, b);
                Fields f(JsonObject((*bindings)[b], bindingWhere), bindingWhere);
                InputBinding binding;
                binding.name = f.String("name");
                binding.id = f.String("id");
                binding.path = f.String("path");
                binding.interactions = f.String("interactions");
                binding.processors = f.String("processors");
                binding.groups = f.String("groups");
                binding.action = f.String("action");
                binding.isComposite = f.Bool("isComposite", false);
                binding.isPartOfComposite = f.Bool("isPartOfComposite", false);
                if (binding.isComposite && binding.isPartOfComposite) {
                    throw InputAssetError(
                        fmt::format("{} cannot be a composite and a part at once", bindingWhere));
                }
                if (binding.isPartOfComposite) {
                    if (!inComposite) {
                        throw InputAssetError(
                            fmt::format("{} ('{}') is a part of a composite but follows none", bindingWhere,
                                        binding.name));
                    }
                    // The part goes to the composite's owner, and its own action field is not
                    // consulted. Parts of a composite whose action was missing are dropped here
                    // without a further warning.
                    if (compositeOwner) compositeOwner->AddBinding(binding);
                    continue;
                }
                InputAction* owner = map.FindAction(binding.action);
                if (!owner) {
                    Log::Warning(fmt::format("{} names the action '{}' that map '{}' lacks and is ignored",
                                             bindingWhere, binding.action, mapName));
                }
                // Set even when the owner is missing, so that the parts of an ignored composite
                // are skipped rather than rejected as strays. A plain binding closes the
                // composite: in the sequence composite, part, plain, part, the last entry throws.
                inComposite = binding.isComposite;
                compositeOwner = binding.isComposite ? owner : nullptr;
                if (owner) owner->AddBinding(binding);
            }
        }
    }

    if (const json* schemes = top.List("controlSchemes", false)) {
        for (size_t s = 0; s < schemes->size(); ++s) {
            std::string schemeWhere = fmt::format("{}: control scheme #{}", where, s);
            Fields f(JsonObject((*schemes)[s], schemeWhere), schemeWhere);
            InputControlScheme scheme;
            scheme.name = f.String("name");
            if (scheme.name.empty()) throw InputAssetError(fmt::format("{} has no name", schemeWhere));
            schemeWhere = fmt::format("{}: control scheme '{}'", where, scheme.name);
            Fields named(JsonObject((*schemes)[s], schemeWhere), schemeWhere);
            scheme.bindingGroup = named.String("bindingGroup", scheme.name);
            // When both keys are present "devices" wins, even as an empty list; a null "devices"
            // counts as absent.
            const char* key = named.Has("devices") ? "devices" : "deviceRequirements";
            if (const json* devices = named.List(key, false)) {
                for (size_t d = 0; d < devices->size(); ++d) {
                    std::string deviceWhere = fmt::format("{}: device #{}", schemeWhere, d);
                    Fields df(JsonObject((*devices)[d], deviceWhere), deviceWhere);
                    InputControlScheme::DeviceRequirement requirement;
                    // The fallback is evaluated first, so a "controlPath" of the wrong type throws
                    // even beside a good "devicePath". An empty "devicePath" does not fall back
                    // and fails the check below.
                    requirement.controlPath = df.String("devicePath", df.String("controlPath"));
                    if (requirement.controlPath.empty()) {
                        throw InputAssetError(fmt::format("{} has no \"devicePath\"", deviceWhere));
                    }
                    requirement.isOptional = df.Bool("isOptional", false);
                    requirement.isOR = df.Bool("isOR", false);
                    scheme.deviceRequirements.push_back(std::move(requirement));
                }
            }
            asset->AddControlScheme(std::move(scheme));
        }
    }
    return asset;
}

// The file name without its extension becomes the label in errors and the asset's name if the JSON
// gives none: 'controls.json' yields 'controls'. An empty file opens normally and then fails in
// FromJson as invalid JSON.
std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputAssetError(fmt::format("Input action asset file '{}' cannot be read", file.string()));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw InputAssetError(fmt::format("Input action asset file '{}' cannot be read", file.string()));
    return FromJson(text.str(), file.stem().string());
}

InputActionMap& InputActionAsset::AddActionMap(std::string name) {
    auto map = std::make_unique<InputActionMap>(std::move(name));
    // The map keeps a raw pointer to this asset, which works because the asset can be neither
    // copied nor moved.
    map->_asset = this;
    InputActionMap& result = *map;
    _maps.push_back(std::move(map));
    return result;
}

// Names ignore case but ids must match exactly. The first map that fits by either wins. Maps with
// an empty id are excluded from the id test, or an empty search text would match them.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (auto& map : _maps) {
        if (InputControlPath::EqualsIgnoreCase(map->name(), nameOrId) ||
            (!map->id().empty() && map->id() == nameOrId))
            return map.get();
    }
    if (throwIfNotFound) {
        throw InputAssetError(
            fmt::format("Cannot find action map '{}' in input action asset '{}'", nameOrId, _name));
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path, bool throwIfNotFound) const {
    // Only the first slash splits: 'Player/Move' looks for 'Move' in 'Player', and 'Player/a/b'
    // for 'a/b'. An action whose own name holds a slash is therefore reachable only with its map
    // in front.
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(path.substr(0, slash), throwIfNotFound);
        return map ? map->FindAction(path.substr(slash + 1), throwIfNotFound) : nullptr;
    }
    for (auto& map : _maps) {
        // The flag is not passed on, since a miss in one map must not stop the search in the next.
        // When several maps have the action, the earliest map wins.
        if (InputAction* action = map->FindAction(path)) return action;
    }
    if (throwIfNotFound) {
        throw InputAssetError(fmt::format("Cannot find action '{}' in input action asset '{}'", path, _name));
    }
    return nullptr;
}

std::vector<InputAction*> InputActionAsset::actions() const {
    std::vector<InputAction*> list;
    for (auto& map : _maps) {
        for (auto& action : map->actions())
            list.push_back(action.get());
    }
    return list;
}

// The pointer leads into the scheme vector, so adding another scheme may invalidate it; the index
// from FindControlSchemeIndex stays correct.
const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view name) const {
    int index = FindControlSchemeIndex(name);
    return index < 0 ? nullptr : &_schemes[index];
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < _schemes.size(); ++i) {
        if (InputControlPath::EqualsIgnoreCase(_schemes[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

void InputActionAsset::Enable() {
    for (auto& map : _maps)
        map->Enable();
}

void InputActionAsset::Disable() {
    for (auto& map : _maps)
        map->Disable();
}

bool InputActionAsset::enabled() const {
    // One enabled action in one map is enough, and an asset without maps counts as disabled.
    return std::any_of(_maps.begin(), _maps.end(), [](auto& map) { return map->enabled(); });
}

void InputActionAsset::MarkAllDirty() {
    for (InputAction* action : actions())
        action->MarkDirty();
}

void InputActionAsset::SetBindingMask(std::optional<InputBinding> mask) {
    // Stored before the marking, so an action that reacts at once already sees the new mask.
    _bindingMask = std::move(mask);
    MarkAllDirty();
}

// No value lifts the restriction, whereas an empty list, or one holding only nulls, is stored as a
// restriction to no devices. Keeping ids instead of pointers means the asset never holds a pointer
// to a device that has gone.
void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
    if (!devices) {
        _devices.reset();
    } else {
        std::vector<int> ids;
        for (InputDevice* device : *devices) {
            if (device) ids.push_back(device->id());
        }
        _devices = std::move(ids);
    }
    MarkAllDirty();
}

} // namespace engine
