#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "world/triggers/IShowHide.h"

#include <vector>

// Shows its targets (IShowHide) when something on the character layer enters and hides
// them when it leaves. Trigger colliders on that layer count too.
class TriggerShowHide : public engine::Component {
public:
    static constexpr int kCharacterLayer = 8;
    std::vector<engine::Ref<engine::Object>> Targets;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// A show/hide target that plays one feedback to show and another to hide.
class FeedbackShowHide : public engine::Component, public IShowHide {
public:
    engine::Ref<engine::FeedbackPlayer> _showPlayer;
    engine::Ref<engine::FeedbackPlayer> _hidePlayer;

    void Show() override {
        if (_hidePlayer) _hidePlayer->Stop();
        if (_showPlayer) _showPlayer->Play();
    }
    void Hide() override {
        if (_showPlayer) _showPlayer->Stop();
        if (_hidePlayer) _hidePlayer->Play();
    }
};

// A show/hide target that raises scene events.
class EventShowHide : public engine::Component, public IShowHide {
public:
    engine::SceneEvent<> _showEvent;
    engine::SceneEvent<> _hideEvent;

    void Show() override { _showEvent.Invoke(); }
    void Hide() override { _hideEvent.Invoke(); }
};
