/*
 * Turns SDL events into state queued on engine input devices. HandleEvent only copies the events
 * it wants into _pending; Poll creates the devices on first use, pumps SDL itself if asked to,
 * then replays the batch in arrival order through Apply, which finds the control for an event and
 * queues a value, delta, touch or reset. Window points become pixels and SDL's downward y becomes
 * upward on the way. Controllers are keyed by SDL instance id and touch screens by touch id. Apply
 * uses the keyboard and mouse made by EnsureDevices, so that call has to come first.
 */
#include "engine/input/SdlInputBackend.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace engine {
namespace {

// Scancodes stand for physical key positions, so the control "a" is the key in the US A position
// whatever keyboard layout the user has chosen.
struct KeyMapping {
    SDL_Scancode scancode;
    const char* control;
};

// The table is built once, on the first call, and shared afterwards. The loops rely on SDL
// numbering letters, digits, keypad digits and F1 to F12 in consecutive runs; keys outside such
// runs are listed by hand.
const std::vector<KeyMapping>& KeyMappings() {
    static const std::vector<KeyMapping> mappings = [] {
        std::vector<KeyMapping> list;
        for (int i = 0; i < 26; ++i) {
            static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                            "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
            list.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]});
        }
        // SDL places 0 after 9, so "0" comes last: SDL_SCANCODE_1 + 9 is SDL_SCANCODE_0. The
        // keypad digits follow the same order.
        static const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        for (int i = 0; i < 10; ++i)
            list.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), digits[i]});
        static const char* numpad[] = {"numpad1", "numpad2", "numpad3", "numpad4", "numpad5",
                                       "numpad6", "numpad7", "numpad8", "numpad9", "numpad0"};
        for (int i = 0; i < 10; ++i)
            list.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i), numpad[i]});
        static const char* function[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                         "f7", "f8", "f9", "f10", "f11", "f12"};
        for (int i = 0; i < 12; ++i)
            list.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), function[i]});
        std::vector<KeyMapping> named = {
            {SDL_SCANCODE_RETURN, "enter"},
            {SDL_SCANCODE_ESCAPE, "escape"},
            {SDL_SCANCODE_BACKSPACE, "backspace"},
            {SDL_SCANCODE_TAB, "tab"},
            {SDL_SCANCODE_SPACE, "space"},
            {SDL_SCANCODE_MINUS, "minus"},
            {SDL_SCANCODE_EQUALS, "equals"},
            {SDL_SCANCODE_LEFTBRACKET, "leftBracket"},
            {SDL_SCANCODE_RIGHTBRACKET, "rightBracket"},
            {SDL_SCANCODE_BACKSLASH, "backslash"},
            {SDL_SCANCODE_SEMICOLON, "semicolon"},
            {SDL_SCANCODE_APOSTROPHE, "quote"},
            {SDL_SCANCODE_GRAVE, "backquote"},
            {SDL_SCANCODE_COMMA, "comma"},
            {SDL_SCANCODE_PERIOD, "period"},
            {SDL_SCANCODE_SLASH, "slash"},
            {SDL_SCANCODE_CAPSLOCK, "capsLock"},
            {SDL_SCANCODE_PRINTSCREEN, "printScreen"},
            {SDL_SCANCODE_SCROLLLOCK, "scrollLock"},
            {SDL_SCANCODE_PAUSE, "pause"},
            {SDL_SCANCODE_INSERT, "insert"},
            {SDL_SCANCODE_HOME, "home"},
            {SDL_SCANCODE_PAGEUP, "pageUp"},
            {SDL_SCANCODE_DELETE, "delete"},
            {SDL_SCANCODE_END, "end"},
            {SDL_SCANCODE_PAGEDOWN, "pageDown"},
            {SDL_SCANCODE_RIGHT, "rightArrow"},
            {SDL_SCANCODE_LEFT, "leftArrow"},
            {SDL_SCANCODE_DOWN, "downArrow"},
            {SDL_SCANCODE_UP, "upArrow"},
            {SDL_SCANCODE_NUMLOCKCLEAR, "numLock"},
            {SDL_SCANCODE_KP_DIVIDE, "numpadDivide"},
            {SDL_SCANCODE_KP_MULTIPLY, "numpadMultiply"},
            {SDL_SCANCODE_KP_MINUS, "numpadMinus"},
            {SDL_SCANCODE_KP_PLUS, "numpadPlus"},
            {SDL_SCANCODE_KP_ENTER, "numpadEnter"},
            {SDL_SCANCODE_KP_PERIOD, "numpadPeriod"},
            {SDL_SCANCODE_KP_EQUALS, "numpadEquals"},
            {SDL_SCANCODE_APPLICATION, "contextMenu"},
            {SDL_SCANCODE_LCTRL, "leftCtrl"},
            {SDL_SCANCODE_LSHIFT, "leftShift"},
            {SDL_SCANCODE_LALT, "leftAlt"},
            {SDL_SCANCODE_LGUI, "leftMeta"},
            {SDL_SCANCODE_RCTRL, "rightCtrl"},
            {SDL_SCANCODE_RSHIFT, "rightShift"},
            {SDL_SCANCODE_RALT, "rightAlt"},
            {SDL_SCANCODE_RGUI, "rightMeta"},
        };
        list.insert(list.end(), named.begin(), named.end());
        return list;
    }();
    return mappings;
}

// The face buttons are named by position, so SDL's A becomes "buttonSouth". A button with no entry
// gives null, and Apply then drops the event.
const char* ButtonControl(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B:
        return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X:
        return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y:
        return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "select";
    case SDL_CONTROLLER_BUTTON_START:
        return "start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "dpad/right";
    default:
        return nullptr;
    }
}

const char* MouseButtonControl(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return "leftButton";
    case SDL_BUTTON_RIGHT:
        return "rightButton";
    case SDL_BUTTON_MIDDLE:
        return "middleButton";
    case SDL_BUTTON_X1:
        return "backButton";
    case SDL_BUTTON_X2:
        return "forwardButton";
    default:
        return nullptr;
    }
}

// The negative side of an int16 reaches one step further than the positive side: -32768 / 32767 is
// slightly below -1, and the clamp brings it back to -1.
float AxisValue(int16_t raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

} // namespace

SdlInputBackend::SdlInputBackend() : SdlInputBackend(Options{}) {}

// Failing to start the controller subsystem is not fatal: it is logged, and keyboard, mouse and
// touch go on working. The flag records success so that the destructor quits the subsystem only if
// this object started it.
SdlInputBackend::SdlInputBackend(Options options) : _options(std::move(options)) {
    if (_options.gameControllers) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            _ownsControllerSubsystem = true;
        } else {
            Log::Warning(fmt::format("Game controllers are not available: {}", SDL_GetError()));
        }
    }
}

// Handles are closed before the subsystem that they belong to is shut down.
SdlInputBackend::~SdlInputBackend() {
    for (auto& [id, controller] : _controllers) {
        if (controller.handle) SDL_GameControllerClose(controller.handle);
    }
    if (_ownsControllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Returns true if the event was taken, which lets Poll pass the others on to otherEvents. Taken
// events are copied and wait for the next Poll, so no device state changes here. Of the window
// events only the loss of focus is kept, and Apply relies on that.
bool SdlInputBackend::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        _pending.push_back(event);
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            _pending.push_back(event);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// _keyboard doubles as the "already done" flag, so the body runs once, on the first Poll, when an
// InputSystem is at hand.
void SdlInputBackend::EnsureDevices(InputSystem& system) {
    if (_keyboard) return;
    _keyboard = &system.AddDevice("Keyboard");
    _mouse = &system.AddDevice("Mouse");
    for (const KeyMapping& mapping : KeyMappings()) {
        // A key that the Keyboard layout lacks is left out of the map, and Apply then ignores its
        // events. The control's index is stored, so a key event needs no lookup by name.
        if (InputControl* control = _keyboard->TryGetControl(mapping.control)) {
            _keyControls[mapping.scancode] = control->index();
        }
    }
    // Touch devices that SDL reports later are added by their first finger event.
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
        Touchscreen(system, SDL_GetTouchDevice(i));
    // Controllers already plugged in when we start (their "added" events may have gone
    // to the window before this backend existed).
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            OpenController(system, i);
    }
}

void SdlInputBackend::Poll(InputSystem& system) {
    EnsureDevices(system);
    if (_options.pumpEvents) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (!HandleEvent(event) && _options.otherEvents) _options.otherEvents(event);
        }
    }
    // Read after pumping, so that the events just collected are not newer than this tick. TimeOf
    // measures the age of the whole batch against it.
    _pollTicks = SDL_GetTicks();
    std::vector<SDL_Event> events;
    // The batch is moved out before it is applied, so an event that arrives through HandleEvent
    // meanwhile goes into the next batch and does not disturb the loop.
    events.swap(_pending);
    for (const SDL_Event& event : events)
        Apply(system, event);
}

// Converts an SDL tick in milliseconds to the engine's real-time clock by way of the event's age.
// With _pollTicks at 5000 and a timestamp of 4988 the age is 12, giving now() - 0.012. A result of
// -1 tells the queue to use the time at which the event is applied.
double SdlInputBackend::TimeOf(const InputSystem& system, uint32_t timestamp) const {
    if (timestamp == 0) return -1;
    // Unsigned subtraction stays right when the 32-bit tick counter wraps. A timestamp ahead of
    // _pollTicks turns into a huge age instead: 5000 - 5003 gives 4294967293, which the next check
    // rejects.
    uint32_t age = static_cast<uint32_t>(_pollTicks) - timestamp;
    if (age > 60000) return -1; // a clock that does not match SDL's: use the time of the phase
    return system.now() - age / 1000.0;
}

// Gives the window's size in points, the unit of mouse events, and in pixels; the two differ on
// high-density displays. Without video, without such a window, or with a zero dimension, the
// fallback serves as both, which makes the scale 1.
SdlInputBackend::WindowSize SdlInputBackend::SizeOf(uint32_t windowId) const {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
            int w = 0, h = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(window, &w, &h);
            SDL_GetWindowSizeInPixels(window, &pw, &ph);
            if (w > 0 && h > 0 && pw > 0 && ph > 0) {
                return {Vector2(static_cast<float>(w), static_cast<float>(h)),
                        Vector2(static_cast<float>(pw), static_cast<float>(ph))};
            }
        }
    }
    return {_options.fallbackWindowSize, _options.fallbackWindowSize};
}

// Scales points to pixels and moves the origin from the top left to the bottom left. With 800x600
// points and 1600x1200 pixels, (100, 50) becomes (200, 1100).
Vector2 SdlInputBackend::WindowSize::ToScreen(float x, float y) const {
    return Vector2(x * pixels.x / points.x, pixels.y - y * pixels.y / points.y);
}

// A movement has no origin, so it is scaled and its y negated, without the height offset: at the
// same sizes (10, 5) becomes (20, -10).
Vector2 SdlInputBackend::WindowSize::ToScreenDelta(float dx, float dy) const {
    return Vector2(dx * pixels.x / points.x, -dy * pixels.y / points.y);
}

// Finds the engine device for an SDL touch id, adding it on first sight, so fingers on one screen
// share one device.
InputDevice* SdlInputBackend::Touchscreen(InputSystem& system, int64_t touchDevice) {
    auto found = _touchscreens.find(touchDevice);
    if (found != _touchscreens.end()) return found->second;
    InputDevice* device = &system.AddDevice("Touchscreen");
    _touchscreens[touchDevice] = device;
    return device;
}

// Takes a joystick index, which SDL may reassign as devices come and go. The instance id stays
// with one connection, so it is the key in _controllers and the test for a controller that is
// already open.
void SdlInputBackend::OpenController(InputSystem& system, int joystickIndex) {
    if (!SDL_IsGameController(joystickIndex)) return;
    int32_t instance = SDL_JoystickGetDeviceInstanceID(joystickIndex);
    if (_controllers.count(instance)) return;
    SDL_GameController* handle = SDL_GameControllerOpen(joystickIndex);
    if (!handle) {
        Log::Warning(fmt::format("Game controller {} cannot be opened: {}", joystickIndex, SDL_GetError()));
        return;
    }
    // Read again from the open handle, so that the key is the id of the device actually opened,
    // the one its later events carry.
    instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    Controller& controller = _controllers[instance];
    controller.handle = handle;
    controller.device = &system.AddDevice("Gamepad");
    const char* name = SDL_GameControllerName(handle);
    Log::Info(fmt::format("Game controller connected: {}", name ? name : "(unnamed)"));
}

// Takes an instance id, unlike OpenController. An id that was never opened, such as a joystick SDL
// does not treat as a game controller, is ignored. The engine device goes only after the state
// queued before it, while the SDL handle closes at once.
void SdlInputBackend::CloseController(InputSystem& system, int32_t instanceId) {
    auto found = _controllers.find(instanceId);
    if (found == _controllers.end()) return;
    if (found->second.device) system.RemoveDevice(*found->second.device);
    if (found->second.handle) SDL_GameControllerClose(found->second.handle);
    _controllers.erase(found);
}

// SDL reports one axis per event, but the dead zone needs both, so the stick is rebuilt from the
// last values kept in controller.axes.
void SdlInputBackend::WriteStick(InputSystem& system, Controller& controller, bool left, double time) {
    int xAxis = left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
    int yAxis = left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
    // SDL's y grows downward; ours grows upward. The dead zone is radial, so that a
    // stick resting slightly off centre reads zero in every direction.
    Vector2 raw(controller.axes[xAxis], -controller.axes[yAxis]);
    float length = raw.Magnitude();
    Vector2 value;
    if (length >= kStickDeadzoneMin) {
        // Rescales the length so that it rises from 0 at the inner limit to 1 at the outer one,
        // without a jump at the edge of the dead zone. A length halfway between the limits gives
        // 0.5. Beyond the outer limit it is capped at 1, diagonals included.
        float scaled = std::min(1.0f, (length - kStickDeadzoneMin) / (kStickDeadzoneMax - kStickDeadzoneMin));
        // Dividing by length leaves only the direction, which the scaling keeps.
        value = raw * (scaled / length);
    }
    system.QueueValue(controller.device->GetControl(left ? "leftStick" : "rightStick"), value, time);
}

// Handles one event from the batch. Events for unmapped keys and buttons or for controllers that
// are not open are dropped without a message.
void SdlInputBackend::Apply(InputSystem& system, const SDL_Event& event) {
    double time = TimeOf(system, event.common.timestamp);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat sends further key-down events while a key is held; the control is already at
        // 1 from the first.
        if (event.key.repeat) return;
        auto found = _keyControls.find(event.key.keysym.scancode);
        if (found == _keyControls.end()) return;
        system.QueueValue(*_keyboard->controls()[found->second], event.type == SDL_KEYDOWN ? 1.0f : 0.0f,
                          time);
        return;
    }
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return; // the touch itself is reported
        WindowSize size = SizeOf(event.motion.windowID);
        system.QueueValue(
            _mouse->GetControl("position"),
            size.ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), time);
        // Position replaces the earlier value, whereas deltas add up: two motions of 3 and 4
        // points within one frame count as 7.
        system.QueueDelta(
            _mouse->GetControl("delta"),
            size.ToScreenDelta(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)),
            time);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) return;
        const char* name = MouseButtonControl(event.button.button);
        if (!name) return;
        system.QueueValue(_mouse->GetControl(name), event.type == SDL_MOUSEBUTTONDOWN ? 1.0f : 0.0f, time);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
        Vector2 scroll(event.wheel.preciseX, event.wheel.preciseY);
        // With flipped ("natural") scrolling SDL reports the opposite sign; negating it gives the
        // same direction on both settings.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) scroll = -scroll;
        // The precise values can be fractions of a notch, so a smooth wheel or trackpad reporting
        // 0.5 adds half of kScrollPerNotch.
        system.QueueDelta(_mouse->GetControl("scroll"), scroll * kScrollPerNotch, time);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        InputDevice* screen = Touchscreen(system, event.tfinger.touchId);
        WindowSize size = SizeOf(event.tfinger.windowID);
        // SDL gives finger positions as fractions of the window, with y growing downward, so only
        // the pixel size is needed. In a window 1200 pixels high, a y of 0.25 becomes 900.
        Vector2 position(event.tfinger.x * size.pixels.x, (1.0f - event.tfinger.y) * size.pixels.y);
        TouchPhase phase = event.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
        system.QueueTouch(*screen, event.tfinger.fingerId, phase, position, time);
        return;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event SDL puts a joystick index in which; for removal, axis and button events
        // it is an instance id.
        OpenController(system, event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(system, event.cdevice.which);
        return;
    case SDL_CONTROLLERAXISMOTION: {
        auto found = _controllers.find(event.caxis.which);
        // The six axes, two for each stick and one for each trigger, are numbered 0 to 5; the
        // check keeps any other number from indexing axes.
        if (found == _controllers.end() || event.caxis.axis >= 6) return;
        Controller& controller = found->second;
        float value = AxisValue(event.caxis.value);
        controller.axes[event.caxis.axis] = value;
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
            WriteStick(system, controller, true, time);
            return;
        case SDL_CONTROLLER_AXIS_RIGHTX:
        case SDL_CONTROLLER_AXIS_RIGHTY:
            WriteStick(system, controller, false, time);
            return;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // A trigger rests at 0 and has no negative side, so a value below zero counts as
            // released.
            system.QueueValue(controller.device->GetControl("leftTrigger"), std::max(0.0f, value), time);
            return;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            system.QueueValue(controller.device->GetControl("rightTrigger"), std::max(0.0f, value), time);
            return;
        default:
            return;
        }
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto found = _controllers.find(event.cbutton.which);
        if (found == _controllers.end()) return;
        const char* name = ButtonControl(event.cbutton.button);
        if (!name) return;
        system.QueueValue(found->second.device->GetControl(name),
                          event.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f, time);
        return;
    }
    case SDL_WINDOWEVENT:
        // Only a loss of focus gets this far. Releases made while another window has the focus may
        // not be reported here, so held keys and mouse buttons would stay down without the reset.
        // Gamepads and touch screens keep their state.
        system.QueueReset(*_keyboard, time);
        system.QueueReset(*_mouse, time);
        return;
    default:
        return;
    }
}

} // namespace engine
