#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/tween/Ease.h"

#include <string>
#include <vector>

namespace engine {
class Renderer;
}

// Switches renderers to an effect material and fades one of its colour properties in;
// Unprocess fades it back and restores the remembered material (scene events).
class MaterialColorTweener final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    engine::MaterialPtr _targetMaterial;
    std::string _propertyName = "_BaseColor";
    engine::Color _defaultValue{0, 0, 0, 1};
    engine::Color _targetValue{1, 1, 1, 1};
    float _forwardTime = 1;
    float _backwardTime = 1;
    bool _isUnscaled = false;
    engine::Ease _forwardEase = engine::Ease::OutSine;

    void SwitchMaterial();
    void Process();
    // Fire and forget: fades back over _backwardTime, then restores the material.
    void Unprocess();

    const engine::MaterialPtr& defaultMaterial() const { return _defaultMaterial; }
    bool isMaterialSwitched() const { return _isMaterialSwitched; }

private:
    void TweenAll(const engine::Color& to, float duration, engine::Ease ease);

    engine::MaterialPtr _defaultMaterial;
    bool _isMaterialSwitched = false;
};

// The same for a float property, always in scaled time.
class MaterialPropertyTweener final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    engine::MaterialPtr _targetMaterial;
    std::string _propertyName;
    float _defaultValue = 0;
    float _targetValue = 1;
    float _forwardTime = 1;
    float _backwardTime = 1;

    void SwitchMaterial();
    void Process();
    void Unprocess();

    const engine::MaterialPtr& defaultMaterial() const { return _defaultMaterial; }
    bool isMaterialSwitched() const { return _isMaterialSwitched; }

private:
    void TweenAll(float to, float duration, engine::Ease ease);

    engine::MaterialPtr _defaultMaterial;
    bool _isMaterialSwitched = false;
};

// Fades a float property (a dissolve by default) on every material of its renderers.
class TweenRenderersMaterialProperty final : public engine::Component {
public:
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    std::string _propertyName = "_Dissolve";
    float _toValue = 1;
    float _duration = 1;

    void Play();
};
