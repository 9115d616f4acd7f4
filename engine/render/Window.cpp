/*
 * Opens an SDL window with an OpenGL context, forwards its events and keeps the engine's Screen
 * informed of its size. Open goes from video system to window to context, and each failing step
 * undoes the earlier ones, so a failed Open leaves the object closed and ready for another try.
 * Size and fullscreen changes end in RefreshSize, which reads back what SDL really gave and
 * reports it. Close runs the same chain backwards, after listeners had their chance to release
 * graphics resources.
 */
#include "engine/render/Window.h"

#include "engine/core/Log.h"
#include "engine/render/Screen.h"

#include <SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {
namespace {
// Set at the end of a successful Open and cleared by Close if it still points to the closing
// window.
Window* current = nullptr;

// The video system's input-method support talks to the desktop bus, whose library keeps
// memory that only its own shutdown frees (SDL never calls it); sanitizer builds would
// report it at exit as ours. Allocations made while the window opens and closes are
// not counted as leaks there.
struct ThirdPartyAllocations {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#else
    // Having a constructor and destructor with bodies keeps compilers from warning that the scope
    // variable is unused.
    ThirdPartyAllocations() {}
    ~ThirdPartyAllocations() {}
#endif
};

} // namespace

Window::Window() = default;

Window::~Window() {
    Close();
}

Window* Window::Current() {
    return current;
}

// A function-local static exists from its first use, so listeners can subscribe before any window
// has been made, even during static initialisation.
Event<Window&>& Window::Opened() {
    static Event<Window&> opened;
    return opened;
}

bool Window::Open(const WindowSettings& settings) {
    // Opening an open window succeeds without applying the new settings.
    if (_window) return true;
    ThirdPartyAllocations scope;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(fmt::format("Cannot start the video system: {}", SDL_GetError()));
        return false;
    }
    // An explicit SDL_VIDEODRIVER is respected: the retry is for the case where SDL chose the
    // virtual driver by itself.
    if (!settings.allowVirtualDisplay && IsVirtualVideoDriver(SDL_GetCurrentVideoDriver()) &&
        std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        // An X display is named but SDL passed over it (a busy X server can refuse a
        // connection for a moment): ask it by name a few times before giving up on it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        bool up = false;
        // Five attempts with 200 ms between them, so at most 0.8 seconds are spent waiting.
        for (int attempt = 0; attempt < 5 && !up; ++attempt) {
            if (attempt > 0) SDL_Delay(200);
            up = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        }
        // Clearing the hint lets later starts of the video system choose a driver freely again.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        if (!up) {
            Log::Error(fmt::format("No display: the X display {} does not answer: {}", std::getenv("DISPLAY"),
                                   SDL_GetError()));
            return false;
        }
    }
    // Reached with a virtual driver when no X display is named or when the environment picked the
    // driver; a successful retry above has left x11 in use.
    if (!settings.allowVirtualDisplay && IsVirtualVideoDriver(SDL_GetCurrentVideoDriver())) {
        // A window nobody can see: the caller is told, rather than left playing blind.
        Log::Error(fmt::format("No display: the video driver is \"{}\" (run with --headless)",
                               SDL_GetCurrentVideoDriver()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // These attributes shape the next window and context, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(settings.width, 1), std::max(settings.height, 1), flags);
    if (!_window) {
        Log::Error(fmt::format("Cannot open a window: {}", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Log::Error(fmt::format("Cannot create an OpenGL 3.3 core context: {}", SDL_GetError()));
        SDL_DestroyWindow(_window);
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    // epoxy reports the version as major times 10 plus minor: 3.3 is 33, and 4.6 would be 46. This
    // needs the context to be current.
    if (epoxy_gl_version() < 33) {
        Log::Error(fmt::format("OpenGL 3.3 is needed; this context offers {}.{}", epoxy_gl_version() / 10,
                               epoxy_gl_version() % 10));
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        _context = nullptr;
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // The swap interval belongs to the current context, so it can be set only after
    // SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    auto text = [](GLenum name) {
        const GLubyte* value = glGetString(name);
        // glGetString may return null, from which a std::string must not be built.
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    _glRenderer = text(GL_RENDERER);
    _glVersion = text(GL_VERSION);
    _fullscreen = settings.fullscreen;
    // A request left from an earlier opening would otherwise end the new session at once.
    _closeRequested = false;
    RefreshSize();
    current = this;
    Screen::SetResolutionHandler(&Window::OnResolutionRequest, this);
    Log::Info(fmt::format("Window {} x {} on {} (OpenGL {})", _drawableWidth, _drawableHeight, _glRenderer,
                          _glVersion));
    // Raised last, so listeners find the context current, the sizes filled in and Current()
    // returning this window.
    Opened().Invoke(*this);
    return true;
}

void Window::Close() {
    // Makes a second Close harmless, which the destructor relies on after an explicit Close.
    if (!_window) return;
    // Another context may be current by now; listeners of closing need this one to free their
    // OpenGL objects.
    MakeCurrent();
    closing.Invoke();
    // Starts after the listeners ran, so leaks in their code are still reported in sanitizer
    // builds.
    ThirdPartyAllocations scope;
    // A window opened later may have taken over as the current one; its pointer and resolution
    // handler must then stay.
    if (current == this) {
        current = nullptr;
        Screen::SetResolutionHandler(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The last user of SDL also releases what the video system opened on the side
    // (its desktop-bus connection).
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool Window::IsVirtualVideoDriver(const char* driver) {
    return driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
}

// The result is taken before the local window's destructor closes it again. Virtual display
// drivers count as failure, since the settings leave allowVirtualDisplay off.
bool Window::Probe() {
    Window window;
    WindowSettings settings;
    settings.title = "probe";
    settings.width = 64;
    settings.height = 64;
    settings.hidden = true;
    settings.vsync = false;
    return window.Open(settings);
}

// The drawable size in pixels is what Screen receives; the window size is kept for converting
// pointer positions.
void Window::RefreshSize() {
    if (!_window) return;
    SDL_GetWindowSize(_window, &_width, &_height);
    SDL_GL_GetDrawableSize(_window, &_drawableWidth, &_drawableHeight);
    Screen::ReportSize(_drawableWidth, _drawableHeight, _fullscreen);
}

void Window::PollEvents() {
    if (!_window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) _closeRequested = true;
        // A close event carries a window id, so closing some other SDL window does not end this
        // one.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
            event.window.windowID == SDL_GetWindowID(_window))
            _closeRequested = true;
        // Listeners also receive the quit and close events, after the flag is set, so one of them
        // can still call CancelClose.
        events.Invoke(event);
    }
    // A world that shut down put the screen back to its default size: report ours again.
    RefreshSize();
}

void Window::SetSize(int width, int height) {
    if (!_window) return;
    SDL_SetWindowSize(_window, std::max(width, 1), std::max(height, 1));
    RefreshSize();
}

void Window::SetFullscreen(bool value) {
    if (!_window) return;
    SDL_SetWindowFullscreen(_window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Must be updated before RefreshSize, which passes the flag on to Screen.
    _fullscreen = value;
    RefreshSize();
}

void Window::SetTitle(const std::string& title) {
    if (_window) SDL_SetWindowTitle(_window, title.c_str());
}

// With a 1280 x 720 window and 2560 x 1440 pixels, (100, 50) scales to (200, 100) and flips to
// (200, 1340). A size of zero uses a scale of 1 to avoid dividing by zero.
Vector2 Window::ToScreenPoint(float windowX, float windowY) const {
    float sx = _width > 0 ? static_cast<float>(_drawableWidth) / static_cast<float>(_width) : 1.0f;
    float sy = _height > 0 ? static_cast<float>(_drawableHeight) / static_cast<float>(_height) : 1.0f;
    return Vector2(windowX * sx, static_cast<float>(_drawableHeight) - windowY * sy);
}

void Window::MakeCurrent() {
    if (_window) SDL_GL_MakeCurrent(_window, _context);
}

void Window::Swap() {
    if (_window) SDL_GL_SwapWindow(_window);
}

// The mode changes first, so the size is applied to a window that has already left fullscreen. In
// fullscreen the requested size is ignored, because the desktop's resolution is used.
void Window::OnResolutionRequest(void* user, int width, int height, bool fullscreen) {
    auto* window = static_cast<Window*>(user);
    if (fullscreen != window->_fullscreen) window->SetFullscreen(fullscreen);
    if (!fullscreen) window->SetSize(width, height);
}

} // namespace engine
