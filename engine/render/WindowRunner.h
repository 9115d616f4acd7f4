#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class World;

struct WindowOptions {
    std::string title = "Korvane";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Runs this many frames and returns (0: until the window is closed).
    int frames = 0;
    // With frames > 0: a PNG of the last frame is written here (empty: none).
    std::filesystem::path screenshotPath;
    // Seconds each frame advances the world (0: the real time between frames).
    float fixedFrameTime = 0;
    bool hidden = false;
    // Escape asks "Quit?" before the game closes (otherwise Escape does nothing).
    bool confirmQuit = true;
    // Capture the mouse while playing (see PointerCapture).
    bool capturePointer = true;
    // Told true when the quit prompt opens and false when it closes: the game pauses
    // and its input rests meanwhile.
    std::function<void(bool open)> onQuitPrompt;
    // Told the pointer's new state: true captured by the game, false free for the interface.
    std::function<void(bool captured)> onPointerCapture;
    // Called after each frame with its number (from 1); tests drive the run from here.
    std::function<void(int frame)> afterFrame;
};

// Opens a window, draws `world` in it and runs its frames until the window is closed
// (or for options.frames frames). The caller loads the first scene before. Returns the
// process exit code: 0 done, 1 no window could open, 3 the screenshot failed.
int RunWindowed(World& world, const WindowOptions& options);

// True when a window with an OpenGL 3.3 context can open on this machine.
bool ProbeWindow();

} // namespace engine
