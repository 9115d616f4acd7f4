#pragma once

// Real input for tests that play the game in a window under Xvfb: an X server of the test's
// own, the pointer moved as a real mouse would, and keys sent through the window's events.
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace content::testing {

// The X server's pointer and left button driven as a real mouse would, through the XTest
// extension, loaded at run time so the build needs no X headers.
class FakeMouse {
public:
    FakeMouse() {
        _x11 = dlopen("libX11.so.6", RTLD_NOW);
        _xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!_x11 || !_xtst) return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(_x11, "XOpenDisplay"));
        _flush = reinterpret_cast<int (*)(void*)>(dlsym(_x11, "XFlush"));
        _close = reinterpret_cast<int (*)(void*)>(dlsym(_x11, "XCloseDisplay"));
        _relative = reinterpret_cast<int (*)(void*, int, int, unsigned long)>(
            dlsym(_xtst, "XTestFakeRelativeMotionEvent"));
        _motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(_xtst, "XTestFakeMotionEvent"));
        _button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(_xtst, "XTestFakeButtonEvent"));
        if (open && _flush && _close && _relative && _motion && _button) _display = open(nullptr);
    }
    ~FakeMouse() {
        if (_display) _close(_display);
        if (_xtst) dlclose(_xtst);
        if (_x11) dlclose(_x11);
    }
    FakeMouse(const FakeMouse&) = delete;
    FakeMouse& operator=(const FakeMouse&) = delete;
    bool ready() const { return _display != nullptr; }
    // By so many screen pixels from where the pointer is.
    void Move(int dx, int dy) {
        _relative(_display, dx, dy, 0);
        _flush(_display);
    }
    // To a point of the current window's picture (drawable pixels, y up).
    void MoveTo(engine::Vector2 screen) {
        engine::Window* window = engine::Window::Current();
        int left = 0, top = 0;
        SDL_GetWindowPosition(window->sdlWindow(), &left, &top);
        const float toWindow =
            static_cast<float>(window->width()) / static_cast<float>(window->drawableWidth());
        const int x = left + static_cast<int>(std::lround(screen.x * toWindow));
        const int y = top + static_cast<int>(std::lround((window->drawableHeight() - screen.y) * toWindow));
        _motion(_display, 0, x, y, 0);
        _flush(_display);
    }
    void Button(bool down) {
        _button(_display, 1, down ? 1 : 0, 0);
        _flush(_display);
    }

private:
    void* _x11 = nullptr;
    void* _xtst = nullptr;
    void* _display = nullptr;
    int (*_flush)(void*) = nullptr;
    int (*_close)(void*) = nullptr;
    int (*_relative)(void*, int, int, unsigned long) = nullptr;
    int (*_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*_button)(void*, unsigned, int, unsigned long) = nullptr;
};

// An X server of the test's own: other tests' windows on a shared one would take the focus
// (and the captured mouse with it) in the middle of the run.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const char* screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number and the line's end apart once it listens:
        // closing the pipe between the two kills it. A signal may cut a read short.
        char buffer[32] = {};
        size_t got = 0;
        while (_pid > 0 && got < sizeof(buffer) - 1 && !std::memchr(buffer, '\n', got)) {
            const ssize_t part = read(fds[0], buffer + got, sizeof(buffer) - 1 - got);
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) break;
            got += static_cast<size_t>(part);
        }
        close(fds[0]);
        if (!std::memchr(buffer, '\n', got)) return;
        const char* previous = std::getenv("DISPLAY");
        _previous = previous ? previous : "";
        _hadPrevious = previous != nullptr;
        const std::string name = fmt::format(":{}", std::atoi(buffer));
        setenv("DISPLAY", name.c_str(), 1);
        _ready = true;
    }
    ~PrivateDisplay() {
        if (_ready) {
            if (_hadPrevious)
                setenv("DISPLAY", _previous.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool ready() const { return _ready; }

private:
    pid_t _pid = -1;
    bool _ready = false;
    bool _hadPrevious = false;
    std::string _previous;
};

// A key pressed or released, as the window would report it.
inline void PushKey(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

// The events of the windows that open feed the world's input, as in the game's own start-up,
// for as long as this lives.
class WindowInput {
public:
    explicit WindowInput(engine::World& world) {
        auto backend = std::make_unique<engine::SdlInputBackend>();
        engine::SdlInputBackend* sdl = backend.get();
        world.System<engine::InputSystem>().SetBackend(std::move(backend));
        _opened = engine::Window::Opened().Add([sdl](engine::Window& window) {
            window.events.Add([sdl](const SDL_Event& event) { sdl->HandleEvent(event); });
        });
    }
    ~WindowInput() { engine::Window::Opened().Remove(_opened); }
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

private:
    engine::Connection _opened;
};

} // namespace content::testing
