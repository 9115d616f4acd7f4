/*
 * Poll runs the distance check in a loop, and CheckFrom turns a change of side into one virtual
 * Activate or Deactivate call. Derived triggers override those calls to open a popup or switch
 * targets, and raise the base events themselves. TriggerCharacterEvent listens to those events and
 * passes them on to scene events.
 */
#include "world/triggers/TriggerCharacterDistanceCheck.h"

#include "character/player/CurrentPlayerInstance.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "foundation/data/AnalyticsSender.h"
#include "interface/popup/Notification.h"
#include "world/triggers/IShowHide.h"

#include <algorithm>
#include <fmt/format.h>

namespace Korvane {

// A squared distance of 3 gives 1 frame, 50 gives 25, and 100 gives 50, cut to 40.
int TriggerCharacterDistanceCheck::CheckInterval(float d2) {
    const int half = TruncToInt(static_cast<double>(d2)) / 2;
    return std::clamp(half, 1, kMaxInterval);
}

void TriggerCharacterDistanceCheck::Awake() {
    _t = Ref<Transform>(&transform());
    _startPos = transform().position();
}

void TriggerCharacterDistanceCheck::OnEnable() {
    // The new number outdates a poll still waiting from an earlier enable, so two never run side
    // by side.
    StartRoutine(Poll(++_generation));
}

int TriggerCharacterDistanceCheck::CheckFrom(const Vector3& centre) {
    Transform* player = CurrentPlayerInstance::T();
    // No body to measure yet (or any more): this check is skipped.
    if (!player) return 1;
    const float d2 = (player->position() - centre).SqrMagnitude();
    const bool inside = d2 < _targetDistanceQuad;
    // Acts on a change only: staying on one side calls nothing, however often it is checked.
    if (inside && !_isInside) {
        Activate();
        _isInside = true;
    } else if (!inside && _isInside) {
        Deactivate();
        _isInside = false;
    }
    return CheckInterval(d2);
}

Routine TriggerCharacterDistanceCheck::Poll(uint64_t generation) {
    co_await Frames(kStartFrames);
    // The object may have been destroyed or enabled again during the wait.
    if (IsDestroyed() || generation != _generation) co_return;
    // A static object is measured from where it stood in Awake, others from where they are at each
    // check.
    if (gameObject().isStatic()) {
        AutoCheckDistanceDelegate = [this] { _nextInterval = CheckFrom(_startPos); };
    } else {
        AutoCheckDistanceDelegate = [this] { _nextInterval = CheckFrom(_t ? _t->position() : _startPos); };
    }
    while (!IsDestroyed() && enabled() && generation == _generation) {
        // The delegate returns nothing, so it hands the interval over through _nextInterval, which
        // must be set before the wait below.
        AutoCheckDistanceDelegate();
        co_await Frames(_nextInterval);
    }
}

void CharacterTriggerWithPopup::Activate() {
    _onActivate.Invoke();
    if (_isShowing) return;
    // Set before the popup is asked for, so a Close that came during that call would not be
    // overwritten.
    _isShowing = true;
    // The popup's callbacks may come after this trigger is gone, so they test the reference first.
    Ref<CharacterTriggerWithPopup> self(this);
    auto onAccept = [self] {
        if (self) self->Accept();
    };
    auto onClose = [self] {
        if (self) self->Close();
    };
    const bool opened =
        _popupVideo ? UI::Notification::ShowNotificationS(_popupText, _popupVideo, onAccept, onClose, false)
                    : UI::Notification::ShowNotificationS(_popupText, _popupImage, onAccept, onClose, false);
    if (!opened) {
        // Nothing will ever call Accept or Close: stay ready for the next approach.
        _isShowing = false;
        if (_reportedNoPopup) return;
        _reportedNoPopup = true;
        Log::Warning(
            fmt::format("CharacterTriggerWithPopup '{}': no popup in the scene", gameObject().name()));
    }
}

void CharacterTriggerWithPopup::Accept() {
    // The name follows without a separator: an object "Gate" sends "AcceptGate".
    Network::AnalyticsSender::SendEvent("Accept" + gameObject().name());
    _onAccept.Invoke();
    _isShowing = false;
}

void CharacterTriggerWithPopup::Close() {
    _onClose.Invoke();
    _isShowing = false;
}

void TriggerShowHideCharacterDistanceCheck::Activate() {
    // This override replaces the base one, so it must raise the event itself or
    // TriggerCharacterEvent would hear nothing.
    _onActivate.Invoke();
    for (const Ref<Object>& target : Targets)
        if (auto* showHide = dynamic_cast<IShowHide*>(target.get())) showHide->Show();
}

void TriggerShowHideCharacterDistanceCheck::Deactivate() {
    _onDeactivate.Invoke();
    for (const Ref<Object>& target : Targets)
        if (auto* showHide = dynamic_cast<IShowHide*>(target.get())) showHide->Hide();
}

// Held from Awake until destruction, so the events are still passed on while this component is
// disabled.
void TriggerCharacterEvent::Awake() {
    TriggerCharacterDistanceCheck* trigger = _trigger.get();
    if (!trigger) return;
    _onEnter = Subscription(trigger->OnActivate(),
                            trigger->OnActivate().Add(this, [this] { _onEnterEvent.Invoke(); }), trigger);
    _onExit = Subscription(trigger->OnDeactivate(),
                           trigger->OnDeactivate().Add(this, [this] { _onExitEvent.Invoke(); }), trigger);
}

} // namespace Korvane
