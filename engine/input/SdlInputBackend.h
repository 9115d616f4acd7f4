#pragma once

#include "engine/core/Vector.h"
#include "engine/input/InputSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace engine {

// Device state from SDL: the keyboard (by scancode, so that "<Keyboard>/w" is the key
// in that place whatever the keyboard's language), the mouse, game controllers
// through SDL's controller mapping, and touch screens.
//
// The window owns SDL's event loop and hands every event to HandleEvent; the
// backend keeps the input events until the next input phase and applies them there,
// in order and with their own timestamps. The backend starts SDL's game-controller
// subsystem for itself (and stops it when it goes); it needs no window, and a headless
// run simply never makes one.
//
// Screen positions (mouse, touches) are in screen pixels with the origin at the
// bottom-left corner and +y up, as the window's ToScreenPoint gives them; deltas follow
// the same axes. One wheel notch scrolls by kScrollPerNotch.
class SdlInputBackend : public InputBackend {
public:
    static constexpr float kScrollPerNotch = 120.0f;
    // Stick values inside this radius read zero; from kStickDeadzoneMax on they read 1.
    static constexpr float kStickDeadzoneMin = 0.125f;
    static constexpr float kStickDeadzoneMax = 0.925f;

    struct Options {
        // Call SDL_PollEvent in Poll (for a program without its own event loop).
        bool pumpEvents = false;
        // With pumpEvents: receives every event that is not input.
        std::function<void(const SDL_Event&)> otherEvents;
        // Window size used for positions when the event's window cannot be asked.
        Vector2 fallbackWindowSize = Vector2(1280, 720);
        // Open game controllers (starts SDL's game-controller subsystem).
        bool gameControllers = true;
    };

    SdlInputBackend();
    explicit SdlInputBackend(Options options);
    ~SdlInputBackend() override;

    // Keeps an input event for the next input phase; returns whether it was one.
    bool HandleEvent(const SDL_Event& event);
    void Poll(InputSystem& system) override;

private:
    struct Controller {
        _SDL_GameController* handle = nullptr;
        InputDevice* device = nullptr;
        float axes[6] = {0, 0, 0, 0, 0, 0};
    };

    void Apply(InputSystem& system, const SDL_Event& event);
    void EnsureDevices(InputSystem& system);
    void OpenController(InputSystem& system, int joystickIndex);
    void CloseController(InputSystem& system, int32_t instanceId);
    void WriteStick(InputSystem& system, Controller& controller, bool left, double time);
    InputDevice* Touchscreen(InputSystem& system, int64_t touchDevice);
    struct WindowSize {
        Vector2 points; // what SDL's mouse events count in
        Vector2 pixels; // what the screen counts in
        Vector2 ToScreen(float x, float y) const;
        Vector2 ToScreenDelta(float dx, float dy) const;
    };
    WindowSize SizeOf(uint32_t windowId) const;
    double TimeOf(const InputSystem& system, uint32_t timestamp) const;

    Options _options;
    std::vector<SDL_Event> _pending;
    InputDevice* _keyboard = nullptr;
    InputDevice* _mouse = nullptr;
    std::map<int64_t, InputDevice*> _touchscreens;
    std::map<int32_t, Controller> _controllers;
    std::map<int, int> _keyControls; // SDL scancode -> keyboard control index
    uint64_t _pollTicks = 0;
    bool _ownsControllerSubsystem = false;
};

} // namespace engine
