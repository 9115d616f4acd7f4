#pragma once

#include "engine/core/Event.h"

#include <vector>

union SDL_Event;

namespace engine {

class Window;

// Who has the mouse: the game (captured: relative motion, cursor hidden, the view turns
// without limit) or the interface (free: the cursor shows and clicks go to buttons).
//
// The pointer is captured while playing. It is free while any interface element that
// wants it is open (RequestPointer .. ReturnPointer), while the window has no focus, and
// after Tab until Tab is pressed again. When the last element closes it is captured
// again; after the window lost focus it waits for a click into the window.
class PointerCapture {
public:
    explicit PointerCapture(Window& window);
    ~PointerCapture();
    PointerCapture(const PointerCapture&) = delete;
    PointerCapture& operator=(const PointerCapture&) = delete;

    // The capture of the open window, or nullptr.
    static PointerCapture* Current();

    // An interface element that needs the pointer opens (`owner` names it) or closes.
    void RequestPointer(const void* owner);
    void ReturnPointer(const void* owner);

    bool captured() const { return _captured; }
    // Raised with the new state each time the capture changes.
    Event<bool> changed;

private:
    void OnEvent(const SDL_Event& event);
    void Refresh();

    Window& _window;
    Connection _connection;
    std::vector<const void*> _requests;
    bool _captured = false;
    bool _freedByKey = false;      // Tab
    bool _waitingForClick = false; // focus came back: a click into the window captures
    bool _focused = true;
};

} // namespace engine
