#pragma once

#include "engine/render/Rect.h"

namespace engine {

// The size of what the game draws into, in pixels. With a window it follows the
// window's drawable size; headless it holds whatever was set (1280 x 720 by default),
// so that cameras and canvases lay out the same way in tests.
class Screen {
public:
    static int width();
    static int height();
    static bool fullScreen();
    static float dpi();
    static Rect safeArea() { return Rect(0, 0, static_cast<float>(width()), static_cast<float>(height())); }

    // Headless: sets the size. With a window: asks the window to change size and
    // mode; the values change once it did.
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetResolution(int width, int height) { SetResolution(width, height, fullScreen()); }

    // The window reports its real size here (not for game code).
    static void ReportSize(int width, int height, bool fullScreen);
    // The window installs how a resolution request reaches it (nullptr: headless).
    using ResolutionHandler = void (*)(void* user, int width, int height, bool fullScreen);
    static void SetResolutionHandler(ResolutionHandler handler, void* user);
};

} // namespace engine
