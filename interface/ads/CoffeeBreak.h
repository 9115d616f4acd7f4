#pragma once

#include "engine/async/Behaviour.h"
#include "engine/async/Task.h"
#include "engine/core/Color.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Korvane {

// The ad-break panel. Switched on, it darkens the screen, stops the game and counts a few
// real seconds down, then asks for an interstitial, lets the game run again and closes.
// It owns the time scale while it is open and sets it itself, so whatever goes wrong in
// its countdown, the game is never left stopped.
class CoffeeBreak : public engine::Behaviour {
public:
    static constexpr const char* kTimerFormat = "mm':'ss";

    // Seconds shown on the panel.
    int _delay = 3;
    engine::Ref<engine::Text> _timerText;
    // The full-screen backdrop faded in when the panel opens.
    engine::Ref<engine::Image> _backImage;
    engine::Color _clearBlack{0, 0, 0, 0};

    int currentDelay() const { return _currentDelay; }

    void OnEnable() override;

private:
    engine::Task<> Countdown();

    int _currentDelay = 0;
};

} // namespace Korvane
