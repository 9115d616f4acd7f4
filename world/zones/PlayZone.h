#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "world/zones/AvailableZone.h"

#include <vector>

// A part of the level that scene events open, close, enter and leave. Opening and entering
// switch lists of objects and legal volumes and are idempotent; closing and leaving switch
// them back and are not guarded, so they always run every step.
class PlayZone : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> _enableOnEnter;
    std::vector<engine::Ref<engine::GameObject>> _disableOnEnter;
    engine::Ref<AvailableZone> _enableZoneOnEnter;
    engine::Ref<AvailableZone> _disableZoneOnEnter;
    std::vector<engine::Ref<engine::GameObject>> _enableOnOpen;
    std::vector<engine::Ref<engine::GameObject>> _disableOnOpen;
    engine::Ref<AvailableZone> _enableZoneOnOpen;
    engine::Ref<AvailableZone> _disableZoneOnOpen;
    engine::Ref<engine::FeedbackPlayer> OnOpenPlayer;
    engine::Ref<engine::FeedbackPlayer> OnClosePlayer;
    engine::Ref<engine::FeedbackPlayer> OnEnterPlayer;

    engine::Event<> OnOpen;
    engine::Event<> OnEnter;
    engine::Event<> OnExit;

    bool IsEntered() const { return _isEntered; }
    bool IsOpened() const { return _isOpened; }

    void Open();
    void Close();
    void Enter();
    void Exit();

private:
    bool _isOpened = false;
    bool _isEntered = false;
};

// Moves the player between zones: going to one leaves every other.
class PlayZoneSwitcher : public engine::Component {
public:
    std::vector<engine::Ref<PlayZone>> _zones;

    void GoToZone(PlayZone* zone);
    void OpenZone(PlayZone* zone) {
        if (zone) zone->Open();
    }
    void CloseZone(PlayZone* zone) {
        if (zone) zone->Close();
    }
    PlayZone* currentZone() const { return _currentZone.get(); }

private:
    engine::Ref<PlayZone> _currentZone;
};

// Keeps its own object on exactly while a zone is entered.
class ActiveWhileInsideZone : public engine::Component {
public:
    engine::Ref<PlayZone> _zone;

    void Awake() override;
    void OnDestroy() override {
        _onEnter.Reset();
        _onExit.Reset();
    }

private:
    engine::Subscription _onEnter;
    engine::Subscription _onExit;
};

// Builds a copy of its target each time a zone opens, at the target's pose under the
// target's parent.
class InstantiateOnOpenZone : public engine::Component {
public:
    engine::Ref<PlayZone> _zone;
    // The object to copy: content builds it from _targetTemplate, so a copy is the template
    // built again at the target's place.
    engine::Ref<engine::Transform> _target;
    const engine::Template* _targetTemplate = nullptr;
    bool _activateAfterSpawn = false;

    void Awake() override;
    void OnDestroy() override { _onOpen.Reset(); }
    void Spawn();

private:
    engine::Subscription _onOpen;
};
