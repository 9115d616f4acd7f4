/*
 * Turns play settings into what gets played: the playing time of a clip at its speed, and new
 * mixer states filled from a list of children. Each CreateState adds the children first and then
 * goes through Apply, so a new state and a replayed one get their settings the same way.
 */
#include "engine/anim/Transitions.h"

#include <cmath>

namespace engine {

float ClipTransition::length() const {
    if (!clip) return 0;
    // A 2 second clip at speed -0.5 lasts 4 seconds; speed 0 gives 0 rather than a division by
    // zero.
    return speed != 0 ? clip->length() / std::fabs(speed) : 0.0f;
}

std::shared_ptr<LinearMixerState> LinearMixerTransition::CreateState() const {
    auto state = std::make_shared<LinearMixerState>();
    for (const Child& child : children)
        state->Add(child.clip, child.threshold);
    Apply(*state);
    return state;
}

void LinearMixerTransition::Apply(LinearMixerState& state) const {
    state.SetSpeed(speed);
    state.SetParameter(defaultParameter);
    state.SetEndNormalizedTime(endNormalizedTime);
}

std::shared_ptr<MixerState2D> MixerTransition2D::CreateState() const {
    auto state = std::make_shared<MixerState2D>();
    for (const Child& child : children)
        state->Add(child.clip, child.position);
    Apply(*state);
    return state;
}

void MixerTransition2D::Apply(MixerState2D& state) const {
    state.SetSpeed(speed);
    state.SetParameter(defaultParameter);
    state.SetEndNormalizedTime(endNormalizedTime);
}

} // namespace engine
