#pragma once

#include "engine/core/Vector.h"

#include <string>
#include <vector>

namespace engine {

// One value that input drives: a look angle, a zoom, a momentary switch. It stays in
// `range`, wrapping around (pan angles: range -180..180 turns 180 into -180) or
// clamping. Recentering brings it back to `center` after `wait` seconds without input,
// closing 99 % of the gap in `time` seconds.
struct InputAxis {
    enum Restrictions : int {
        None = 0,
        RangeIsDriven = 1, // the owner sets the range; controllers do not change it
        NoRecentering = 2,
        Momentary = 4, // the value is the input itself (times the gain), not accumulated
    };
    struct Recentering {
        bool enabled = false;
        float wait = 1;
        float time = 2;
    };

    float value = 0;
    float center = 0;
    Vector2 range{-10, 10};
    bool wrap = false;
    Recentering recentering;
    int restrictions = None;

    static InputAxis Angle(float min, float max, bool wrap) {
        InputAxis axis;
        axis.range = Vector2(min, max);
        axis.wrap = wrap;
        return axis;
    }

    // Into range: wrapped or clamped.
    float ClampValue(float v) const;
    void SetValue(float v) { value = ClampValue(v); }
    // Fixes a reversed range and a value or centre outside it.
    void Validate();

    // Input moved the axis: any running recentering stops and the wait starts over.
    void CancelRecentering();
    // Starts recentering at once, without the wait.
    void TriggerRecentering();
    // Advances the wait and the recentering; `forceCancel` counts as input this frame.
    void UpdateRecentering(float deltaTime, bool forceCancel = false);
    bool isRecentering() const { return _recenteringNow; }

private:
    float _sinceInput = 0;
    bool _recenteringNow = false;
};

enum class AxisHint { Default, X, Y };

// An axis offered to the input controllers, by name.
struct AxisDescriptor {
    std::string name;
    InputAxis* axis = nullptr;
    AxisHint hint = AxisHint::Default;
};

// A component whose axes input can drive (pan/tilt, the player's look, the aim rig).
class IInputAxisOwner {
public:
    virtual ~IInputAxisOwner() = default;
    virtual void GetInputAxes(std::vector<AxisDescriptor>& axes) = 0;
};

} // namespace engine
