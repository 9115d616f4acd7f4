#pragma once

#include "engine/core/Event.h"
#include "engine/core/Vector.h"

#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowSettings {
    std::string title = "Korvane";
    int width = 1280;
    int height = 720;
    bool fullscreen = false; // borderless, at the desktop's resolution
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    // Open even on a video driver that shows nothing (SDL's offscreen or dummy driver).
    bool allowVirtualDisplay = false;
};

// An SDL window with an OpenGL 3.3 core context. The window owns the SDL event loop:
// PollEvents (the render system calls it at the start of each frame's input step)
// hands every SDL event to `events`, so input back-ends subscribe there:
//
//     if (Window* window = Window::Current()) window->events.Add([](const SDL_Event& e) { ... });
//     Window::Opened().Add([](Window& window) { ... }); // for windows that open later
//
// Mouse and touch positions in SDL events are window coordinates with y down;
// ToScreenPoint turns them into screen pixels with y up (the engine's convention).
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and its context; false (with a logged error) when there is
    // no display or no OpenGL 3.3.
    bool Open(const WindowSettings& settings = {});
    void Close();
    bool isOpen() const { return _window != nullptr; }

    // The open window, or nullptr.
    static Window* Current();
    // Raised each time a window opens.
    static Event<Window&>& Opened();
    // True when a window with an OpenGL 3.3 context can open here (opens and closes a
    // hidden one).
    static bool Probe();
    // SDL's drivers that draw nowhere a player could see.
    static bool IsVirtualVideoDriver(const char* driver);

    // Every SDL event, in order, as PollEvents takes them.
    Event<const SDL_Event&> events;
    // Raised when the window is about to close (its context still current).
    Event<> closing;

    void PollEvents();
    // The user asked to close the window (its close button, or the game's own quit).
    bool closeRequested() const { return _closeRequested; }
    void RequestClose() { _closeRequested = true; }
    void CancelClose() { _closeRequested = false; }

    // Size in window coordinates and in pixels (these differ on high-density screens).
    int width() const { return _width; }
    int height() const { return _height; }
    int drawableWidth() const { return _drawableWidth; }
    int drawableHeight() const { return _drawableHeight; }
    bool fullscreen() const { return _fullscreen; }
    void SetSize(int width, int height);
    void SetFullscreen(bool value);
    void SetTitle(const std::string& title);
    Vector2 ToScreenPoint(float windowX, float windowY) const;

    void MakeCurrent();
    void Swap();
    SDL_Window* sdlWindow() const { return _window; }
    void* glContext() const { return _context; }
    const std::string& glRendererName() const { return _glRenderer; }
    const std::string& glVersion() const { return _glVersion; }

private:
    void RefreshSize();
    static void OnResolutionRequest(void* user, int width, int height, bool fullscreen);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _closeRequested = false;
    bool _fullscreen = false;
    int _width = 0, _height = 0;
    int _drawableWidth = 0, _drawableHeight = 0;
    std::string _glRenderer;
    std::string _glVersion;
};

} // namespace engine
