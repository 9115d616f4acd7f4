#pragma once

namespace content {

// The touch layout is built into the game scene only when the game starts with --touch.
void SetTouchControls(bool wanted);
bool TouchControlsWanted();

// The touch layout: the move stick, the look pad, the Jump, Hit, Ultimate, Ragdoll and
// build buttons; the titan's exit button and the tool gun's scroll control, hidden until
// they apply; the full-screen input blocker.
void BuildTouchControls();

} // namespace content
