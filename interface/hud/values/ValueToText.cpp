/*
 * Writes numbers into text fields. ValueToText prints what it is handed by direct call, while the
 * two indicators read a shared variable once in Start and then follow its change event between
 * OnEnable and OnDisable.
 */
#include "interface/hud/values/ValueToText.h"

#include "engine/core/Format.h"
#include "engine/ui/Text.h"
#include "foundation/data/FloatVariable.h"

#include <string>

using namespace engine;

namespace {
// A number in its plain invariant form ("2.5", "3", "-0.25").
std::string Plain(float value) {
    // std::to_string would print 2.5 as 2.500000.
    return Format("{0}", value);
}
} // namespace

void ValueToText::SetFloat(float value) {
    if (_textField) _textField->SetText(Plain(value));
}

void ValueToText::SetInt(int value) {
    if (_textField) _textField->SetText(std::to_string(value));
}

// OnEnable only subscribes, so the first value is written here. After a later enabling the text
// stays as it was until the variable publishes again.
void FloatVariableIndicator::Start() {
    if (_variable) SetTextFromInt(_variable->Value());
}

void FloatVariableIndicator::OnEnable() {
    if (!_variable) return;
    _subscription = Subscription(_variable->OnValueChanged,
                                 _variable->OnValueChanged.Add(this, [this](float v) { SetTextFromInt(v); }),
                                 _variable.get());
}

void FloatVariableIndicator::OnDisable() {
    _subscription.Reset();
}

// The fraction is kept: 2.5 is shown as 2.5, not cut to 2.
void FloatVariableIndicator::SetTextFromInt(float value) {
    if (_textField) _textField->SetText(Plain(value));
}

// The int twin has the same order: Start writes the first value, the subscription the later ones.
void IntVariableIndicator::Start() {
    if (_variable) SetTextFromInt(_variable->Value());
}

void IntVariableIndicator::OnEnable() {
    if (!_variable) return;
    _subscription = Subscription(_variable->OnValueChanged,
                                 _variable->OnValueChanged.Add(this, [this](int v) { SetTextFromInt(v); }),
                                 _variable.get());
}

void IntVariableIndicator::OnDisable() {
    _subscription.Reset();
}

void IntVariableIndicator::SetTextFromInt(int value) {
    if (_textField) _textField->SetText(std::to_string(value));
}
