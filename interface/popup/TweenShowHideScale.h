#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/tween/Ease.h"
#include "foundation/objects/Signals.h"

// A panel that scales in when shown and out when hidden, on real time, so that it also works
// while the game is stopped. Its holder is the object switched on to show it and off (or
// destroyed) once it has scaled out.
class TweenShowHideScale : public engine::Behaviour, public Korvane::IActivatableDeactivatable {
public:
    float _duration = 0.3f;
    engine::Ease _showEase = engine::Ease::OutQuad;
    engine::Ease _hideEase = engine::Ease::InQuad;
    engine::Ref<engine::GameObject> _holderGO;
    bool _defaultState = false;
    bool _destroyHolderOnHide = false;

    void Show();
    void Hide();

    void Activate() override { Show(); }
    engine::Event<>& OnActivate() override { return _onActivate; }
    void Deactivate() override { Hide(); }
    engine::Event<>& OnDeactivate() override { return _onDeactivate; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ScaleIn();

    engine::Ref<engine::Transform> _t;
    engine::Vector3 _defaultScale = engine::Vector3::one;
    engine::Event<> _onActivate;
    engine::Event<> _onDeactivate;
};
