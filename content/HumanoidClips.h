#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Transitions.h"

#include <vector>

namespace content {

// The float curve that is 1 where a foot strikes the ground (a short pulse) and 0
// elsewhere; every humanoid clip carries it.
inline constexpr const char* kFootFallCurve = "FootFall";

// The humanoid's clips, authored in code for the skeleton of content/Humanoid.h (tracks
// by bone path), with the transitions the body animation plays them through. Locomotion
// cycles put the left foot down at a quarter of the cycle and the right at three
// quarters, so mixers keep the feet together.
struct HumanoidClips {
    engine::ClipPtr idle, walk, run;
    engine::ClipPtr strafeForward, strafeBack, strafeLeft, strafeRight;
    engine::ClipPtr jumpStart, flip, jumpLoopUp, jumpLoopDown, jumpEnd, airborneEnd;
    engine::ClipPtr getUpProne, getUpSupine;
    engine::ClipPtr fall, fallWrithe;

    // Idle (0), walk (0.5), run (1) by speed.
    engine::LinearMixerTransition onGround;
    // Idle at the centre; forward, back, left and right runs one unit out.
    engine::MixerTransition2D strafe;
    // Falling (-1) to rising (+1): the in-air loop by vertical speed.
    engine::LinearMixerTransition jumpLoop;
    // Writhing on the ground (0) to falling (1).
    engine::LinearMixerTransition fallMixer;
    engine::ClipTransition jumpStartTransition, flipTransition, jumpEndTransition, airborneEndTransition;
    engine::ClipTransition getUpProneTransition, getUpSupineTransition;

    std::vector<engine::ClipPtr> all() const;
};

// Fresh clips for a humanoid of `height` metres (positions scale with it).
HumanoidClips MakeHumanoidClips(float height = 1.8f);

} // namespace content
