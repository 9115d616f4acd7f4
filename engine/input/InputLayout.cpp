/*
 * Defines the built-in device layouts and builds a device's control tree from them. Registry pairs
 * a layout's name with a base name and a build function; InputLayouts::Build looks the layout up
 * and lets that function add controls through an InputLayoutBuilder, which appends them to the
 * device's _controls. The base name serves matching alone: building inherits nothing, so a layout
 * based on Pointer has to add position, delta and press itself. Prototype keeps one finished
 * device per layout for checks made without a real device.
 */
#include "engine/input/InputLayout.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"

#include <fmt/format.h>
#include <map>
#include <memory>

namespace engine {

// ---------------------------------------------------------------------------------
// Builder

InputLayoutBuilder::InputLayoutBuilder(InputDevice& device) : _device(device) {
    // The root must come first: InputDevice::root() and index 0 both rely on it. A device that
    // already has controls keeps its root, and a further builder adds to the same tree.
    if (_device._controls.empty()) {
        // The constructor is private and open to this class as a friend, which std::make_unique is
        // not.
        std::unique_ptr<InputControl> root(new InputControl());
        root->_name = device._name;
        root->_type = InputControlType::Device;
        root->_source = InputControl::Source::Group;
        root->_device = &device;
        root->_index = 0;
        _device._controls.push_back(std::move(root));
    }
}

InputControl& InputLayoutBuilder::root() {
    return *_device._controls.front();
}

// The other builder methods all end up here. A control starts as a stored one, and callers change
// _source afterwards when it is a group or derived. Because a parent must exist before it can be
// passed in, parents come before their children in _controls.
InputControl& InputLayoutBuilder::Add(std::string_view name, InputControlType type, InputControl* parent) {
    if (!parent) parent = &root();
    std::unique_ptr<InputControl> control(new InputControl());
    control->_name = std::string(name);
    control->_type = type;
    control->_device = &_device;
    control->_parent = parent;
    // Has to be taken before the push_back below, while the list's size is still the position this
    // control will get.
    control->_index = static_cast<int>(_device._controls.size());
    // The reference stays valid after the move and when _controls grows, since only the owning
    // pointers move and not the controls. The raw pointers in _children, _x, _y and _sources
    // depend on this as well.
    InputControl& result = *control;
    parent->_children.push_back(&result);
    _device._controls.push_back(std::move(control));
    return result;
}

InputControl& InputLayoutBuilder::Button(std::string_view name, InputControl* parent,
                                         std::vector<std::string_view> aliases) {
    InputControl& c = Add(name, InputControlType::Button, parent);
    for (auto alias : aliases)
        c._aliases.emplace_back(alias);
    return c;
}

InputControl& InputLayoutBuilder::Axis(std::string_view name, InputControl* parent) {
    return Add(name, InputControlType::Axis, parent);
}

InputControl& InputLayoutBuilder::Integer(std::string_view name, InputControl* parent) {
    return Add(name, InputControlType::Integer, parent);
}

// The vector holds no number of its own; reads and writes go through the x and y axes, which are
// stored.
InputControl& InputLayoutBuilder::Vector2(std::string_view name, InputControl* parent, bool resetsEachFrame) {
    InputControl& c = Add(name, InputControlType::Vector2, parent);
    c._source = InputControl::Source::Group;
    c._x = &Axis("x", &c);
    c._y = &Axis("y", &c);
    if (resetsEachFrame) {
        c._resetsEachFrame = c._x->_resetsEachFrame = c._y->_resetsEachFrame = true;
        // Only the two axes are listed, since they hold the state. The vector and anything derived
        // from it read zero once they do.
        _device._resetting.push_back(c._x);
        _device._resetting.push_back(c._y);
    }
    return c;
}

// `source` must be the int value of an InputControl::Source. The order of `from` matters for
// Difference, which subtracts the second from the first, and clampMax takes effect for Positive
// and Negative.
InputControl& InputLayoutBuilder::Derived(std::string_view name, int source, std::vector<InputControl*> from,
                                          float clampMax, InputControl* parent) {
    InputControl& c = Add(name, InputControlType::Button, parent);
    c._source = static_cast<InputControl::Source>(source);
    c._sources = std::move(from);
    c._clampMax = clampMax;
    return c;
}

InputControl& InputLayoutBuilder::Stick(std::string_view name, InputControl* parent) {
    InputControl& c = Vector2(name, parent);
    // Still a two-dimensional type, so the x and y made by Vector2 keep working. The four
    // directions are views of those axes: writing 0.5 to "down" stores -0.5 in y.
    c._type = InputControlType::Stick;
    using S = InputControl::Source;
    Derived("up", static_cast<int>(S::Positive), {c._y}, 1, &c);
    Derived("down", static_cast<int>(S::Negative), {c._y}, 1, &c);
    Derived("left", static_cast<int>(S::Negative), {c._x}, 1, &c);
    Derived("right", static_cast<int>(S::Positive), {c._x}, 1, &c);
    return c;
}

InputControl& InputLayoutBuilder::ScrollVector(std::string_view name, InputControl* parent) {
    InputControl& c = Vector2(name, parent, true);
    using S = InputControl::Source;
    // Scroll amounts may exceed 1, so the directions have no upper limit: a y of 3 reads as "up"
    // 3, where a stick's would stop at 1.
    const float unclamped = std::numeric_limits<float>::infinity();
    Derived("up", static_cast<int>(S::Positive), {c._y}, unclamped, &c);
    Derived("down", static_cast<int>(S::Negative), {c._y}, unclamped, &c);
    Derived("left", static_cast<int>(S::Negative), {c._x}, unclamped, &c);
    Derived("right", static_cast<int>(S::Positive), {c._x}, unclamped, &c);
    return c;
}

// The reverse of a stick: here the four buttons are stored and the axes are computed from them.
// Right alone gives x = 1 - 0 = 1, left alone gives -1, and both together cancel to 0.
InputControl& InputLayoutBuilder::Dpad(std::string_view name, InputControl* parent) {
    InputControl& c = Add(name, InputControlType::Dpad, parent);
    c._source = InputControl::Source::Group;
    InputControl& up = Button("up", &c);
    InputControl& down = Button("down", &c);
    InputControl& left = Button("left", &c);
    InputControl& right = Button("right", &c);
    using S = InputControl::Source;
    const float unclamped = std::numeric_limits<float>::infinity();
    c._x = &Derived("x", static_cast<int>(S::Difference), {&right, &left}, unclamped, &c);
    c._y = &Derived("y", static_cast<int>(S::Difference), {&up, &down}, unclamped, &c);
    // Derived makes buttons, but these two run from -1 to 1 and must not answer true to
    // isButton().
    c._x->_type = c._y->_type = InputControlType::Axis;
    return c;
}

InputControl& InputLayoutBuilder::Touch(std::string_view name, InputControl* parent) {
    InputControl& c = Add(name, InputControlType::Touch, parent);
    c._source = InputControl::Source::Group;
    Button("press", &c);
    Vector2("position", &c);
    // Movement counts for one frame only, so delta resets while press, position, startPosition and
    // touchId stay until written again.
    Vector2("delta", &c, true);
    Vector2("startPosition", &c);
    Integer("touchId", &c);
    return c;
}

// Reads as the largest magnitude among the sources. With a single source the result is an alias
// that can also be written through; with more it is read-only.
InputControl& InputLayoutBuilder::MaxOf(std::string_view name, std::vector<InputControl*> sources,
                                        InputControl* parent) {
    return Derived(name, static_cast<int>(InputControl::Source::Max), std::move(sources), 1, parent);
}

// ---------------------------------------------------------------------------------
// The built-in layouts

namespace {

struct KeyName {
    const char* name;
    std::vector<std::string_view> aliases;
};

// Built once and shared by BuildKeyboard and KeyNames, so both use the same order. On a keyboard
// the root has index 0 and each key adds one control, which puts "a" at index 1 and "1" at index
// 27; inserting a key shifts the indices after it.
const std::vector<KeyName>& KeyTable() {
    static const std::vector<KeyName> keys = [] {
        std::vector<KeyName> table;
        static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        for (const char* letter : letters)
            table.push_back({letter, {}});
        table.push_back({"1", {"digit1"}});
        table.push_back({"2", {"digit2"}});
        table.push_back({"3", {"digit3"}});
        table.push_back({"4", {"digit4"}});
        table.push_back({"5", {"digit5"}});
        table.push_back({"6", {"digit6"}});
        table.push_back({"7", {"digit7"}});
        table.push_back({"8", {"digit8"}});
        table.push_back({"9", {"digit9"}});
        table.push_back({"0", {"digit0"}});
        static const char* plain[] = {
            "space",       "tab",          "backquote",      "quote",       "semicolon",    "comma",
            "period",      "slash",        "backslash",      "leftBracket", "rightBracket", "minus",
            "equals",      "upArrow",      "downArrow",      "leftArrow",   "rightArrow",   "leftShift",
            "rightShift",  "leftAlt",      "leftCtrl",       "rightCtrl",   "contextMenu",  "escape",
            "backspace",   "pageDown",     "pageUp",         "home",        "end",          "insert",
            "delete",      "capsLock",     "numLock",        "printScreen", "scrollLock",   "pause",
            "numpadEnter", "numpadDivide", "numpadMultiply", "numpadPlus",  "numpadMinus",  "numpadPeriod",
            "numpadEquals"};
        for (const char* key : plain)
            table.push_back({key, {}});
        table.push_back({"enter", {"return"}});
        table.push_back({"rightAlt", {"altGr"}});
        table.push_back({"leftMeta", {"leftWindows", "leftCommand", "leftApple"}});
        table.push_back({"rightMeta", {"rightWindows", "rightCommand", "rightApple"}});
        static const char* numpad[] = {"numpad0", "numpad1", "numpad2", "numpad3", "numpad4",
                                       "numpad5", "numpad6", "numpad7", "numpad8", "numpad9"};
        for (const char* key : numpad)
            table.push_back({key, {}});
        static const char* function[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                         "f7", "f8", "f9", "f10", "f11", "f12"};
        for (const char* key : function)
            table.push_back({key, {}});
        return table;
    }();
    return keys;
}

// byName is filled from the table so that the combined keys below can find their parts.
void BuildKeyboard(InputLayoutBuilder& b) {
    std::vector<InputControl*> keys;
    std::map<std::string, InputControl*> byName;
    for (const KeyName& key : KeyTable()) {
        InputControl& c = b.Button(key.name, nullptr, key.aliases);
        keys.push_back(&c);
        byName[key.name] = &c;
    }
    // operator[] inserts a null pointer for a name it lacks, and reading the combined key would
    // then dereference it. The names used here must therefore stay in KeyTable as they are
    // spelled.
    b.MaxOf("shift", {byName["leftShift"], byName["rightShift"]});
    b.MaxOf("ctrl", {byName["leftCtrl"], byName["rightCtrl"]});
    b.MaxOf("alt", {byName["leftAlt"], byName["rightAlt"]});
    // `keys` holds the table's keys alone, so shift, ctrl and alt do not enter a second time
    // through their combined controls.
    b.MaxOf("anyKey", keys);
}

// These three controls are what a "<Pointer>/..." path can count on, so the layouts based on
// Pointer repeat their names.
void BuildPointer(InputLayoutBuilder& b) {
    b.Vector2("position");
    b.Vector2("delta", nullptr, true);
    b.Button("press");
}

void BuildMouse(InputLayoutBuilder& b) {
    b.Vector2("position");
    b.Vector2("delta", nullptr, true);
    b.ScrollVector("scroll");
    InputControl& left = b.Button("leftButton");
    b.Button("rightButton");
    b.Button("middleButton");
    b.Button("forwardButton");
    b.Button("backButton");
    // A view of leftButton with no state of its own: reading it gives the button's value, and
    // writing it presses leftButton.
    b.MaxOf("press", {&left});
}

void BuildPen(InputLayoutBuilder& b) {
    b.Vector2("position");
    b.Vector2("delta", nullptr, true);
    InputControl& tip = b.Button("tip");
    b.MaxOf("press", {&tip});
    b.Button("eraser");
    b.Axis("pressure");
    b.Button("inRange");
    b.Button("firstBarrelButton");
    b.Button("secondBarrelButton");
}

// primaryTouch is a full set of touch controls beside the ten numbered ones, not a link to one of
// them. The screen's own position, delta and press are stored too, so whoever feeds the device has
// to write all of these separately.
void BuildTouchscreen(InputLayoutBuilder& b) {
    b.Touch("primaryTouch");
    for (int i = 0; i < InputDevice::kTouchCount; ++i)
        b.Touch(fmt::format("touch{}", i));
    // The pointer view of the screen follows the primary touch.
    b.Vector2("position");
    b.Vector2("delta", nullptr, true);
    b.Button("press");
}

void BuildGamepad(InputLayoutBuilder& b) {
    b.Stick("leftStick");
    b.Stick("rightStick");
    b.Dpad("dpad");
    // Aliases are compared among the children of one parent, so the "x" of buttonWest does not
    // clash with the x axis inside a stick: "<Gamepad>/x" is the button and
    // "<Gamepad>/leftStick/x" the axis.
    b.Button("buttonSouth", nullptr, {"a", "cross"});
    b.Button("buttonEast", nullptr, {"b", "circle"});
    b.Button("buttonWest", nullptr, {"x", "square"});
    b.Button("buttonNorth", nullptr, {"y", "triangle"});
    b.Button("leftShoulder");
    b.Button("rightShoulder");
    // A trigger is a button that stores whatever float it is given, so a half pull of 0.5 reads as
    // 0.5 and just counts as pressed at the default press point.
    b.Button("leftTrigger");
    b.Button("rightTrigger");
    b.Button("start");
    b.Button("select");
    b.Button("leftStickPress");
    b.Button("rightStickPress");
}

void BuildXRController(InputLayoutBuilder& b) {
    b.Button("trigger");
    b.Button("grip");
    b.Button("primaryButton");
    b.Button("secondaryButton");
    b.Stick("thumbstick");
}

// An empty base means the layout stands alone. It must not be null, because Lineage looks at its
// first character.
struct LayoutInfo {
    const char* name;
    const char* base;
    void (*build)(InputLayoutBuilder&);
};

// A base has to be the name of another entry, and bases must not form a loop, or Lineage would
// never end. VirtualMouse has the controls of a mouse but Pointer as its base, so "<Pointer>"
// matches it and "<Mouse>" does not.
const std::vector<LayoutInfo>& Registry() {
    static const std::vector<LayoutInfo> layouts = {
        {"Pointer", "", BuildPointer},    {"Keyboard", "", BuildKeyboard},
        {"Mouse", "Pointer", BuildMouse}, {"VirtualMouse", "Pointer", BuildMouse},
        {"Pen", "Pointer", BuildPen},     {"Touchscreen", "Pointer", BuildTouchscreen},
        {"Gamepad", "", BuildGamepad},    {"XRController", "", BuildXRController},
    };
    return layouts;
}

// The pointer leads into the registry's static vector, which does not change once built, so
// callers may keep it.
const LayoutInfo* FindLayout(std::string_view name) {
    for (const LayoutInfo& info : Registry()) {
        if (InputControlPath::EqualsIgnoreCase(info.name, name)) return &info;
    }
    return nullptr;
}

} // namespace

// Gives the registry's spelling, so "gamepad" becomes "Gamepad"; an unknown name gives an empty
// string.
std::string InputLayouts::Canonical(std::string_view name) {
    const LayoutInfo* info = FindLayout(name);
    return info ? info->name : std::string();
}

// Lists the layout first and then its bases, so "mouse" gives {"Mouse", "Pointer"}.
std::vector<std::string> InputLayouts::Lineage(std::string_view layout) {
    std::vector<std::string> lineage;
    const LayoutInfo* info = FindLayout(layout);
    if (!info) {
        // An unregistered layout still stands for itself, so a device that has one can be matched
        // by that name.
        lineage.emplace_back(layout);
        return lineage;
    }
    while (info) {
        lineage.emplace_back(info->name);
        info = *info->base ? FindLayout(info->base) : nullptr;
    }
    return lineage;
}

// Meant for a device without controls: a second call would keep the root but add every control
// again. With an unknown layout it returns before a builder exists, so the device does not even
// get a root.
bool InputLayouts::Build(std::string_view layout, InputDevice& device) {
    const LayoutInfo* info = FindLayout(layout);
    if (!info) return false;
    InputLayoutBuilder builder(device);
    info->build(builder);
    return true;
}

// The first call builds a device for every layout, and later calls only look one up. The result
// belongs to the static map, so callers must not delete it.
const InputDevice* InputLayouts::Prototype(std::string_view layout) {
    static const std::map<std::string, std::unique_ptr<InputDevice>> prototypes = [] {
        std::map<std::string, std::unique_ptr<InputDevice>> all;
        for (const LayoutInfo& info : Registry()) {
            std::unique_ptr<InputDevice> device(new InputDevice(-1, info.name, info.name, false));
            Build(info.name, *device);
            all.emplace(info.name, std::move(device));
        }
        return all;
    }();
    // The map's keys are case-sensitive, so the name is first brought to the registry's spelling.
    // An unknown layout finds no entry and gives null.
    std::string name = Canonical(layout);
    auto found = prototypes.find(name);
    return found == prototypes.end() ? nullptr : found->second.get();
}

std::vector<std::string> InputLayouts::Names() {
    std::vector<std::string> names;
    for (const LayoutInfo& info : Registry())
        names.emplace_back(info.name);
    return names;
}

// Main names in table order, without aliases or the combined keys such as "shift" and "anyKey",
// which BuildKeyboard adds itself.
const std::vector<std::string>& InputLayouts::KeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const KeyName& key : KeyTable())
            list.emplace_back(key.name);
        return list;
    }();
    return names;
}

} // namespace engine
