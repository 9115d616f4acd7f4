#pragma once

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Static.h"
#include "engine/video/VideoClip.h"

#include <functional>
#include <string>

namespace Korvane::UI {

// The face of the game's one modal popup. The popup panel implements it and registers
// itself when it wakes (the first one wins); everyone else opens popups through the
// static entry points, which say whether a popup opened: with no panel in the scene
// nothing opens and neither callback will ever run.
class Notification {
public:
    using Callback = std::function<void()>;

    virtual ~Notification() = default;

    // One text with an image (a small object built from `imageT` under the image holder).
    virtual void ShowNotification(const std::string& textSingle, const engine::Template* imageT,
                                  Callback onAccept, Callback onClose, bool closeWithTimer) = 0;
    // One text with a looping video clip.
    virtual void ShowNotification(const std::string& textSingle, const engine::VideoClip* video,
                                  Callback onAccept, Callback onClose, bool closeWithTimer) = 0;

    static bool ShowNotificationS(const std::string& textSingle, const engine::Template* imageT,
                                  Callback onAccept, Callback onClose, bool closeWithTimer) {
        Notification* panel = _instance.get().get();
        if (!panel) return false;
        panel->ShowNotification(textSingle, imageT, std::move(onAccept), std::move(onClose), closeWithTimer);
        return true;
    }
    static bool ShowNotificationS(const std::string& textSingle, const engine::VideoClip* video,
                                  Callback onAccept, Callback onClose, bool closeWithTimer) {
        Notification* panel = _instance.get().get();
        if (!panel) return false;
        panel->ShowNotification(textSingle, video, std::move(onAccept), std::move(onClose), closeWithTimer);
        return true;
    }

    // Called by the panel when it wakes; a second panel is not taken.
    static void Register(Notification& panel) {
        if (!_instance.get()) _instance = engine::Ref<Notification>(&panel);
    }
    static Notification* Instance() { return _instance.get().get(); }

private:
    static inline engine::Static<engine::Ref<Notification>> _instance;
};

} // namespace Korvane::UI
