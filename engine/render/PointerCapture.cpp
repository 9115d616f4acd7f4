/*
 * Turns window focus, mouse clicks, the Tab key and the list of requesting owners into one
 * decision: whether SDL's relative mouse mode is on. The handlers only change flags or the list
 * and then call Refresh, which works out the wanted state, switches SDL when it differs from the
 * current one and raises the changed event.
 */
#include "engine/render/PointerCapture.h"

#include "engine/core/Log.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <algorithm>
#include <fmt/format.h>

namespace engine {
namespace {
PointerCapture* current = nullptr;
}

PointerCapture::PointerCapture(Window& window) : _window(window) {
    _connection = window.events.Add([this](const SDL_Event& event) { OnEvent(event); });
    current = this;
    Refresh();
}

PointerCapture::~PointerCapture() {
    _window.events.Remove(_connection);
    if (current == this) current = nullptr;
    if (_captured && _window.isOpen()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

PointerCapture* PointerCapture::Current() {
    return current;
}

void PointerCapture::RequestPointer(const void* owner) {
    // An owner is listed once however often it asks, so a single ReturnPointer releases it.
    if (std::find(_requests.begin(), _requests.end(), owner) == _requests.end()) _requests.push_back(owner);
    Refresh();
}

void PointerCapture::ReturnPointer(const void* owner) {
    std::erase(_requests, owner);
    Refresh();
}

void PointerCapture::OnEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            _focused = false;
            _waitingForClick = true;
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            _focused = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!_captured && _requests.empty() && !_freedByKey) {
            _focused = true;
            _waitingForClick = false;
        }
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_TAB && !event.key.repeat) {
            _freedByKey = !_freedByKey;
            if (!_freedByKey) _waitingForClick = false;
        }
        break;
    default:
        return;
    }
    Refresh();
}

void PointerCapture::Refresh() {
    bool wanted = _window.isOpen() && _focused && !_waitingForClick && !_freedByKey && _requests.empty();
    if (wanted == _captured) return;
    // A refused capture leaves _captured false, so the next Refresh tries again. A refused release
    // is still recorded as free, and listeners are told so.
    if (SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE) != 0 && wanted) {
        Log::Warning(fmt::format("The mouse cannot be captured: {}", SDL_GetError()));
        return;
    }
    _captured = wanted;
    Log::Debug(_captured ? "Pointer captured" : "Pointer free");
    changed.Invoke(_captured);
}

} // namespace engine
