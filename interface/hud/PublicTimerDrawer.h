#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"
#include "interface/hud/GUITimer.h"

#include <string>

namespace engine {
class Text;
}

// Draws a countdown that someone else runs (an IPublicTimer), in the units it selects.
class PublicTimerDrawer : public engine::Behaviour {
public:
    using TimeConstraints = Korvane::GUITimer::TimeConstraints;

    // A component of the scene that implements IPublicTimer.
    engine::Ref<engine::Component> Timer;
    engine::Ref<engine::Text> _textField;
    std::string format = "{0:00}:{1:00}";
    int _usedConstraints = Korvane::GUITimer::Minutes | Korvane::GUITimer::Seconds;
    // Below one second left the text is switched off instead of written.
    bool _disableOnZero = false;

    void SetText(engine::TimeSpan time);
    virtual void SetText(const std::string& text);

    void Start() override;

private:
    engine::Subscription _subscription;
};
