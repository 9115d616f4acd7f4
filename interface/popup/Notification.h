#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class TweenShowHideScale;

namespace engine {
class RenderTexture;
class Template;
class Text;
class VideoClip;
class VideoPlayer;
} // namespace engine

namespace Korvane {
class GUITimer;
}

namespace Korvane::UI {

// What a popup button runs. Bound to an owner, it runs only while the owner exists: a popup
// may outlive whoever opened it.
class PopupCallback {
public:
    PopupCallback() = default;
    PopupCallback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&>>>
    PopupCallback(F call) : _call(std::move(call)) {}
    PopupCallback(const engine::Object& owner, std::function<void()> call)
        : _call(std::move(call)), _owner(owner.handle()), _owned(true) {}

    explicit operator bool() const { return static_cast<bool>(_call); }
    // Runs the call unless its owner is gone; false when nothing ran.
    bool operator()() const;

private:
    std::function<void()> _call;
    std::shared_ptr<engine::ObjectHandle> _owner;
    bool _owned = false;
};

// The game's one modal popup: one text or an upper and a lower text, an image (a small
// template instantiated under the image holder) or a looping video, an accept and a close
// button that run the opener's callbacks. The close button can be held back for 3 s behind a
// countdown. A popup opened while one is shown replaces it. The first one to wake wins. The
// static entry points say whether a popup opened: with none in the scene nothing opens and
// neither callback will ever run.
class Notification : public engine::Behaviour {
public:
    static constexpr int kCloseDelaySeconds = 3;

    engine::Ref<TweenShowHideScale> _tweenShowHideScale;
    engine::Ref<engine::Text> _textUp;
    engine::Ref<engine::Text> _textDown;
    engine::Ref<engine::Text> _textSingle;
    engine::Ref<engine::Text> _buttonText;
    engine::Ref<engine::Transform> _imageHolder;
    engine::Ref<engine::GameObject> _videoImage;
    std::shared_ptr<engine::RenderTexture> _videoTexture;
    engine::Color _transparentColor{0, 0, 0, 0};
    engine::Ref<engine::GameObject> _closeButton;
    engine::Ref<GUITimer> _closeTimer;
    float _defaultPlaybackSpeed = 1;

    static inline engine::Static<PopupCallback> OnAccept;
    static inline engine::Static<PopupCallback> OnClose;

    static Notification* Instance() { return _instance.get(); }

    static bool ShowNotificationS(std::string_view textSingle, const engine::Template* imageT,
                                  PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer);
    static bool ShowNotificationS(std::string_view textUp, std::string_view textDown,
                                  const engine::Template* imageT, PopupCallback onAccept,
                                  PopupCallback onClose, bool closeWithTimer);
    static bool ShowNotificationS(std::string_view textSingle, const engine::Template* imageT,
                                  PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer,
                                  std::string_view buttonText);
    static bool ShowNotificationS(std::string_view textSingle, const engine::VideoClip* video,
                                  PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer);
    static bool ShowNotificationS(std::string_view textSingle, const engine::VideoClip* video,
                                  PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer,
                                  std::string_view buttonText);

    void ShowNotification(std::string_view textSingle, const engine::Template* imageT, PopupCallback onAccept,
                          PopupCallback onClose, bool closeWithTimer);
    void ShowNotification(std::string_view textUp, std::string_view textDown, const engine::Template* imageT,
                          PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer);
    void ShowNotification(std::string_view textSingle, const engine::VideoClip* video, PopupCallback onAccept,
                          PopupCallback onClose, bool closeWithTimer);
    void SetButtonText(std::string_view text);

    void Accept();
    void Close();
    void EnableCloseButton();
    engine::Task<> EndReached(engine::VideoPlayer& player);

    // The image object of the popup on screen, if any.
    engine::GameObject* imageObject() const { return _imageT.get(); }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static Notification* InstanceOrWarn();
    void SingleText(std::string_view text);
    void ShowImage(const engine::Template* imageT);
    void Open(PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer);
    void Finish(const PopupCallback& callback);

    static inline engine::SingleInstance<Notification> _instance;
    engine::Ref<engine::GameObject> _imageT;
    std::string _defaultButtonText;
    engine::Connection _timerEnd;
};

} // namespace Korvane::UI
