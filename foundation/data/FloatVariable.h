#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Event.h"

#include <vector>

// Shared value assets: designers share single values between unrelated objects.
// Whatever sets a value needs no reference to its readers, who listen to the change.

class FloatVariable : public engine::Asset {
public:
    float _value = 0;
    engine::Event<float> OnValueChanged;

    float Value() const { return _value; }
    // Raises OnValueChanged on every set, also when the value did not change.
    void SetValue(float value) {
        _value = value;
        OnValueChanged.Invoke(value);
    }
};

class IntVariable : public engine::Asset {
public:
    int _value = 0;
    engine::Event<int> OnValueChanged;

    int Value() const { return _value; }
    void SetValue(int value) {
        _value = value;
        OnValueChanged.Invoke(value);
    }
};

// Gathers amounts until they are applied at once.
class FloatAccumulatedVar : public engine::Asset {
public:
    float Value = 0;
    engine::Event<float> OnValueApply;

    void AddToValue(float value) { Value += value; }
    void ValueApply() {
        OnValueApply.Invoke(Value);
        Value = 0;
    }
};

class FloatArrayVariable : public engine::Asset {
public:
    std::vector<float> Values;
};

// An asset type for animation events; it carries nothing.
class AnimationEventSO : public engine::Asset {};
