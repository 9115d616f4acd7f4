#include "engine/render/Screen.h"

#include "engine/core/Static.h"

#include <algorithm>

namespace engine {
namespace {

struct ScreenState {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    float dpi = 96;
};

// The size returns to its default when a world shuts down; the window's handler
// belongs to the window and stays while it is open.
ScreenState& State() {
    static Static<ScreenState> state;
    return state.get();
}

struct Handler {
    Screen::ResolutionHandler fn = nullptr;
    void* user = nullptr;
};
Handler handler;

} // namespace

int Screen::width() {
    return State().width;
}
int Screen::height() {
    return State().height;
}
bool Screen::fullScreen() {
    return State().fullScreen;
}
float Screen::dpi() {
    return State().dpi;
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (handler.fn) {
        handler.fn(handler.user, width, height, fullScreen);
        return;
    }
    ReportSize(width, height, fullScreen);
}

void Screen::ReportSize(int width, int height, bool fullScreen) {
    ScreenState& state = State();
    state.width = std::max(width, 1);
    state.height = std::max(height, 1);
    state.fullScreen = fullScreen;
}

void Screen::SetResolutionHandler(ResolutionHandler fn, void* user) {
    handler.fn = fn;
    handler.user = user;
}

} // namespace engine
