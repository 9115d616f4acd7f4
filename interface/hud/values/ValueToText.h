#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/data/FloatVariable.h"

namespace engine {
class Text;
}

// Writes whatever number a scene event hands it.
class ValueToText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> _textField;

    void SetFloat(float value);
    void SetInt(int value);
};

// Shows a shared value asset: its value when it starts, then every value it publishes while
// enabled.
class FloatVariableIndicator : public engine::Behaviour {
public:
    engine::Ref<FloatVariable> _variable;
    engine::Ref<engine::Text> _textField;

    void SetTextFromInt(float value);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription _subscription;
};

class IntVariableIndicator : public engine::Behaviour {
public:
    engine::Ref<IntVariable> _variable;
    engine::Ref<engine::Text> _textField;

    void SetTextFromInt(int value);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Subscription _subscription;
};
