#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/video/VideoClip.h"
#include "foundation/Korvane.h"
#include "foundation/objects/Signals.h"

#include <functional>
#include <string>
#include <vector>

namespace Korvane {

// Activates while the body the player controls (character or titan) is strictly inside a
// squared radius around it, and deactivates when it leaves. It polls rather than uses a
// volume, and polls less often the farther the player is (every frame within 2 m, every
// 40 frames beyond about 9 m), starting 5 frames after each enable. Disabling ends the
// poll without a report; the state is kept.
class TriggerCharacterDistanceCheck : public Behaviour, public IActivatableDeactivatable {
public:
    static constexpr int kStartFrames = 5;
    static constexpr int kMaxInterval = 40;

    float _targetDistanceQuad = 0;
    bool _isInside = false;
    std::function<void()> AutoCheckDistanceDelegate;

    Event<>& OnActivate() override { return _onActivate; }
    Event<>& OnDeactivate() override { return _onDeactivate; }
    void Activate() override { _onActivate.Invoke(); }
    void Deactivate() override { _onDeactivate.Invoke(); }

    // Frames until the next check at squared distance `d2`: half of it as a whole number,
    // at least 1 and at most 40 (so infinitely far waits the longest).
    static int CheckInterval(float d2);

    void Awake() override;
    void OnEnable() override;

protected:
    Event<> _onActivate;
    Event<> _onDeactivate;

private:
    Routine Poll(uint64_t generation);
    // One check from `centre`; returns the frames until the next.
    int CheckFrom(const Vector3& centre);

    Ref<Transform> _t;
    Vector3 _startPos;
    // Each enable starts one poll; an older one still waiting sees the change and ends.
    uint64_t _generation = 0;
    int _nextInterval = 1;
};

// Opens a hint popup when the player comes near; while it shows, coming near again only
// raises OnActivate.
class CharacterTriggerWithPopup : public TriggerCharacterDistanceCheck {
public:
    SceneEvent<> _onAccept;
    SceneEvent<> _onClose;
    std::string _popupText;
    const Template* _popupImage = nullptr;
    const VideoClip* _popupVideo = nullptr;
    bool _isShowing = false;

    void Activate() override;
    void Accept();
    void Close();

private:
    bool _reportedNoPopup = false; // said once, not on every approach
};

// Shows its targets (IShowHide) while the player is near and hides them when it goes.
class TriggerShowHideCharacterDistanceCheck : public TriggerCharacterDistanceCheck {
public:
    std::vector<Ref<Object>> Targets;

    void Activate() override;
    void Deactivate() override;
};

// Scene events for a distance trigger's enter and exit.
class TriggerCharacterEvent : public Component {
public:
    Ref<TriggerCharacterDistanceCheck> _trigger;
    SceneEvent<> _onEnterEvent;
    SceneEvent<> _onExitEvent;

    void Awake() override;
    void OnDestroy() override {
        _onEnter.Reset();
        _onExit.Reset();
    }

private:
    Subscription _onEnter;
    Subscription _onExit;
};

} // namespace Korvane
