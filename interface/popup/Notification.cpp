/*
 * Fills and opens the single modal popup of the scene and runs the callback of the button that
 * closes it. The static calls find the instance and forward to the member overloads, which set up
 * the texts and the picture or video and then hand over to Open. Open stores the callbacks, shows
 * the popup and decides whether the close button appears at once or after the countdown. Accept
 * and Close both end in Finish. The callbacks are static, so there is one pair at a time, that of
 * the latest popup.
 */
#include "interface/popup/Notification.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "interface/hud/GUITimer.h"
#include "interface/popup/PreloadVideos.h"
#include "interface/popup/TweenShowHideScale.h"

using namespace engine;

namespace Korvane::UI {

namespace {
// Asked for a popup with none in the scene: said once a run, not at every call.
Static<bool> warnedNoPopup{false};
} // namespace

// The _owned flag tells a callback that never had an owner, which runs whenever it holds a call,
// from one whose owner is gone, which must not run since its captures may point into that owner.
bool PopupCallback::operator()() const {
    if (!_call) return false;
    if (_owned && (!_owner || !_owner->object)) return false;
    _call();
    return true;
}

// The flag is set before logging and not cleared here, so later calls return null silently.
Notification* Notification::InstanceOrWarn() {
    Notification* popup = Instance();
    if (!popup && !warnedNoPopup) {
        warnedNoPopup = true;
        Log::Warning("Notification: a popup was asked for with no popup in the scene");
    }
    return popup;
}

void Notification::Awake() {
    // A second popup destroys its own object and leaves before it reads the label or subscribes to
    // the timer.
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
    // The label from the scene is kept because SetButtonText overwrites it; OnDisable puts it
    // back.
    if (_buttonText) _defaultButtonText = _buttonText->text();
    // This connection ends the wait that Open starts: when the countdown runs out, the close
    // button comes back.
    if (GUITimer* timer = _closeTimer.get())
        _timerEnd = timer->OnTimerEnd.Add(this, [this] { EnableCloseButton(); });
}

// The handler captures this, so it has to be removed before the popup goes away. The timer is a
// separate object and may already be gone.
void Notification::OnDestroy() {
    if (GUITimer* timer = _closeTimer.get()) timer->OnTimerEnd.Remove(_timerEnd);
}

// A custom label is meant for one showing; the next popup that names none gets the default again.
void Notification::OnDisable() {
    if (_buttonText) _buttonText->SetText(_defaultButtonText);
}

bool Notification::ShowNotificationS(std::string_view textSingle, const Template* imageT,
                                     PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer) {
    Notification* popup = InstanceOrWarn();
    if (!popup) return false;
    popup->ShowNotification(textSingle, imageT, std::move(onAccept), std::move(onClose), closeWithTimer);
    return true;
}

bool Notification::ShowNotificationS(std::string_view textUp, std::string_view textDown,
                                     const Template* imageT, PopupCallback onAccept, PopupCallback onClose,
                                     bool closeWithTimer) {
    Notification* popup = InstanceOrWarn();
    if (!popup) return false;
    popup->ShowNotification(textUp, textDown, imageT, std::move(onAccept), std::move(onClose),
                                closeWithTimer);
    return true;
}

// The label is written to the popup before it opens and is not passed on, since the member
// overloads know nothing of it.
bool Notification::ShowNotificationS(std::string_view textSingle, const Template* imageT,
                                     PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer,
                                     std::string_view buttonText) {
    Notification* popup = InstanceOrWarn();
    if (!popup) return false;
    popup->SetButtonText(buttonText);
    popup->ShowNotification(textSingle, imageT, std::move(onAccept), std::move(onClose), closeWithTimer);
    return true;
}

bool Notification::ShowNotificationS(std::string_view textSingle, const VideoClip* video, PopupCallback onAccept,
                                     PopupCallback onClose, bool closeWithTimer) {
    Notification* popup = InstanceOrWarn();
    if (!popup) return false;
    popup->ShowNotification(textSingle, video, std::move(onAccept), std::move(onClose), closeWithTimer);
    return true;
}

bool Notification::ShowNotificationS(std::string_view textSingle, const VideoClip* video, PopupCallback onAccept,
                                     PopupCallback onClose, bool closeWithTimer,
                                     std::string_view buttonText) {
    Notification* popup = InstanceOrWarn();
    if (!popup) return false;
    popup->SetButtonText(buttonText);
    popup->ShowNotification(textSingle, video, std::move(onAccept), std::move(onClose), closeWithTimer);
    return true;
}

void Notification::SetButtonText(std::string_view text) {
    if (_buttonText) _buttonText->SetText(text);
}

// Hides the upper and lower texts, which an earlier popup may have left active; the two-text
// overload hides the single text in the same way.
void Notification::SingleText(std::string_view text) {
    if (_textUp) _textUp->gameObject().SetActive(false);
    if (_textDown) _textDown->gameObject().SetActive(false);
    if (Text* single = _textSingle.get()) {
        single->gameObject().SetActive(true);
        single->SetText(text);
    }
}

// Removes the last popup's image first, so that images do not pile up under the holder. With a
// null or invalid template, or no holder, the popup simply has no image and imageObject() gives
// null. The video surface is switched off because an earlier popup may have used it.
void Notification::ShowImage(const Template* imageT) {
    if (GameObject* old = _imageT.get()) Object::Destroy(*old);
    _imageT = Ref<GameObject>();
    if (imageT && imageT->valid() && _imageHolder)
        _imageT = Ref<GameObject>(&World::Current().Instantiate(*imageT, _imageHolder.get()));
    if (_videoImage) _videoImage->SetActive(false);
}

void Notification::ShowNotification(std::string_view textSingle, const Template* imageT,
                                    PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer) {
    Log::Info("Notification image");
    SingleText(textSingle);
    ShowImage(imageT);
    Open(std::move(onAccept), std::move(onClose), closeWithTimer);
}

void Notification::ShowNotification(std::string_view textUp, std::string_view textDown,
                                    const Template* imageT, PopupCallback onAccept, PopupCallback onClose,
                                    bool closeWithTimer) {
    if (Text* up = _textUp.get()) {
        up->gameObject().SetActive(true);
        up->SetText(textUp);
    }
    if (Text* down = _textDown.get()) {
        down->gameObject().SetActive(true);
        down->SetText(textDown);
    }
    if (_textSingle) _textSingle->gameObject().SetActive(false);
    ShowImage(imageT);
    Open(std::move(onAccept), std::move(onClose), closeWithTimer);
}

void Notification::ShowNotification(std::string_view textSingle, const VideoClip* video, PopupCallback onAccept,
                                    PopupCallback onClose, bool closeWithTimer) {
    Log::Info("Notification video");
    SingleText(textSingle);
    // The counterpart of ShowImage: an image left from an earlier popup would otherwise stay on
    // screen together with the video.
    if (GameObject* old = _imageT.get()) Object::Destroy(*old);
    _imageT = Ref<GameObject>();
    // No frame of an earlier clip may show before this one's first.
    if (_videoTexture) _videoTexture->Clear(_transparentColor);
    if (_videoImage) _videoImage->SetActive(true);
    PreloadVideos::PlayVideoS(video);
    Open(std::move(onAccept), std::move(onClose), closeWithTimer);
}

// Expects texts and media to be set already. Assigning the callbacks drops those of a popup that
// is still open, and they are not run.
void Notification::Open(PopupCallback onAccept, PopupCallback onClose, bool closeWithTimer) {
    OnAccept = std::move(onAccept);
    OnClose = std::move(onClose);
    if (_tweenShowHideScale) _tweenShowHideScale->Show();
    if (closeWithTimer) {
        // Hidden until the timer's end event calls EnableCloseButton, kCloseDelaySeconds (3)
        // later.
        if (_closeButton) _closeButton->SetActive(false);
        if (GUITimer* timer = _closeTimer.get()) {
            timer->gameObject().SetActive(true);
            timer->SetTimer(kCloseDelaySeconds);
        }
    } else {
        // Also puts away a countdown still running from a popup that this one replaces.
        EnableCloseButton();
    }
}

void Notification::EnableCloseButton() {
    if (_closeButton) _closeButton->SetActive(true);
    if (_closeTimer) _closeTimer->gameObject().SetActive(false);
}

// The callback's result is ignored: the popup hides even if nothing ran because the callback was
// empty or its owner is gone.
void Notification::Finish(const PopupCallback& callback) {
    PreloadVideos::StopLastS();
    callback();
    if (_tweenShowHideScale) _tweenShowHideScale->Hide();
}

void Notification::Accept() {
    Finish(OnAccept.get());
}

void Notification::Close() {
    Finish(OnClose.get());
}

// Holds the clip on the frame it has reached by setting the speed to 0, then restores the normal
// speed after a delay counted in real time. The player is kept as a Ref across the wait because it
// may be destroyed meanwhile, in which case there is nothing to restore.
Task<> Notification::EndReached(VideoPlayer& player) {
    Ref<VideoPlayer> held(&player);
    player.SetPlaybackSpeed(0);
    co_await Delay(2000, DelayType::Realtime);
    if (held) held->SetPlaybackSpeed(_defaultPlaybackSpeed);
}

} // namespace Korvane::UI
