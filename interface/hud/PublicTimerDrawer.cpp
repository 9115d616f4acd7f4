/*
 * Listens to another component's timer event and writes each reported time with the unit splitting
 * of GUITimer, keeping no count of its own.
 */
#include "interface/hud/PublicTimerDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "interface/ads/IPublicTimer.h"

#include <fmt/format.h>

using namespace engine;

void PublicTimerDrawer::Start() {
    // The field accepts any component, so one without the interface ends the start with no
    // subscription.
    auto* timer = dynamic_cast<IPublicTimer*>(Timer.get());
    if (!timer) return;
    _subscription =
        Subscription(timer->OnTimerUpdated(),
                     timer->OnTimerUpdated().Add(this, [this](TimeSpan t) { SetText(t); }), Timer.get());
}

void PublicTimerDrawer::SetText(TimeSpan time) {
    Text* field = _textField.get();
    if (!field) return;
    // With the default units 0.9 seconds would read 00:00, so the limit is one second and not
    // zero.
    if (_disableOnZero && time < TimeSpan::FromSeconds(1)) {
        field->SetEnabled(false);
        return;
    }
    // Brings the text back when a new countdown follows one that ran out.
    field->SetEnabled(true);
    std::string text;
    try {
        if (Korvane::GUITimer::CountdownText(time, _usedConstraints, format, text)) SetText(text);
    } catch (const std::exception& error) {
        Log::Error(fmt::format("PublicTimerDrawer: the format \"{}\" does not fit its units: {}", format,
                               error.what()));
    }
}

void PublicTimerDrawer::SetText(const std::string& text) {
    if (_textField) _textField->SetText(text);
}
