/*
 * Keeps one input-driven value inside its range and brings it back to its centre once input has
 * been quiet. Writes pass through ClampValue, which wraps or clamps. UpdateRecentering is a small
 * state machine over _sinceInput and _recenteringNow: it counts the wait, then moves by damped
 * steps until the gap is closed. CancelRecentering puts it back at the start of the wait.
 */
#include "engine/camera/InputAxis.h"

#include "engine/camera/Damper.h"
#include "engine/core/Mathf.h"

#include <cmath>
#include <utility>

namespace engine {

float InputAxis::ClampValue(float v) const {
    if (!std::isfinite(v)) return value;
    float lo = range.x, hi = range.y;
    if (lo > hi) std::swap(lo, hi);
    float span = hi - lo;
    if (wrap && span > 1e-4f) {
        // fmod keeps the sign of its first operand, hence the shift below: with -180..180, -190
        // gives -10, then 350, and ends at 170.
        float r = std::fmod(v - lo, span);
        if (r < 0) r += span;
        // The top of a wrapping range is the same place as its bottom.
        return lo + r;
    }
    return Mathf::Clamp(v, lo, hi);
}

void InputAxis::Validate() {
    if (range.x > range.y) std::swap(range.x, range.y);
    recentering.wait = Mathf::Max(0.0f, recentering.wait);
    recentering.time = Mathf::Max(0.0f, recentering.time);
    center = Mathf::Clamp(center, range.x, range.y);
    value = ClampValue(value);
}

void InputAxis::CancelRecentering() {
    _sinceInput = 0;
    _recenteringNow = false;
}

void InputAxis::TriggerRecentering() {
    _recenteringNow = true;
}

void InputAxis::UpdateRecentering(float deltaTime, bool forceCancel) {
    if (forceCancel || (restrictions & NoRecentering)) {
        CancelRecentering();
        return;
    }
    // A triggered recentering runs to its end even where automatic recentering is disabled.
    if (!recentering.enabled && !_recenteringNow) return;
    if (deltaTime < 0) {
        value = center;
        _recenteringNow = false;
        return;
    }
    if (!_recenteringNow) {
        _sinceInput += deltaTime;
        if (_sinceInput < recentering.wait) return;
        _recenteringNow = true;
    }
    // Along the short way round on a wrapping axis.
    float gap = center - value;
    if (wrap) {
        float span = std::fabs(range.y - range.x);
        if (span > 1e-4f) {
            gap = std::fmod(gap, span);
            // From -170 to a centre of 170 the gap is 340, which becomes -20 across the seam.
            if (gap > span * 0.5f) gap -= span;
            if (gap < -span * 0.5f) gap += span;
        }
    }
    float step = Damper::Damp(gap, recentering.time, deltaTime);
    // Damping never quite closes a gap, so the last bit snaps and the wait restarts.
    if (std::fabs(gap - step) < 1e-4f) {
        value = ClampValue(center);
        _recenteringNow = false;
        _sinceInput = 0;
        return;
    }
    value = ClampValue(value + step);
}

} // namespace engine
