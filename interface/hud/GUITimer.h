#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/TimeSpan.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Text;
}

namespace Korvane {

// A countdown text that runs by itself: SetTimer starts it, it writes the time left once a
// second and raises OnTimerEnd together with its last text. Switching its object off ends
// the count without raising anything.
class GUITimer : public engine::Behaviour {
public:
    // Which units the text shows, from the largest selected down.
    enum TimeConstraints : int { Seconds = 1, Minutes = 2, Hours = 4, Days = 8 };

    engine::Ref<engine::Text> _textField;
    // Count real seconds, so a stopped game does not stop the count.
    bool _isUnscaled = false;
    std::string format2 = "{0:00}:{1:00}";
    int _usedConstraints = Minutes | Seconds;
    engine::Event<> OnTimerEnd;

    engine::TimeSpan timer() const { return _timer; }

    void SetTimer(int seconds) { SetTimer(engine::TimeSpan::FromSeconds(seconds)); }
    void SetTimer(engine::TimeSpan time);
    virtual void SetText(const std::string& text);

    // The text for `time`: the largest selected unit counts whole units without a wrap,
    // each smaller one its whole units modulo its wrap. False, and `out` untouched, when no
    // unit is selected.
    static bool CountdownText(engine::TimeSpan time, int constraints, const std::string& format,
                              std::string& out);

    void Awake() override;

private:
    void Init();
    void WriteText();
    engine::Routine Tick();

    engine::TimeSpan _timer;
    engine::RoutineHandle _routine;
    int _constraintsCount = 0;
    std::vector<int> _insertInts;
    bool _isInited = false;
};

} // namespace Korvane
