#pragma once

namespace engine {
class AudioClip;
class FeedbackPlayer;
class GameObject;
class Transform;
} // namespace engine

namespace Korvane {
class CharacterAnimation;
class FootfallStepFeedback;
} // namespace Korvane

namespace content {

// The game's sounds, synthesised once per world into its resources under these names.
inline constexpr const char* kStepClip = "Step";
inline constexpr const char* kRunStepClip = "RunStep";
inline constexpr const char* kJumpClip = "Jump";
inline constexpr const char* kFallClip = "FallWind";
inline constexpr const char* kLandClip = "Land";
inline constexpr const char* kDeathClip = "Death";
inline constexpr const char* kResurrectClip = "Resurrect";
inline constexpr const char* kMusicClip = "Music";

// The clip of that name in the current world, synthesised the first time it is asked for.
engine::AudioClip& GameClip(const char* name);

// The entries of each feedback the game wires: a sound, and a puff of dust or a shake of
// the view where the moment calls for one. The dust is a child of the feedback's object.
void FillWalkStep(engine::FeedbackPlayer& player);
void FillRunStep(engine::FeedbackPlayer& player);
void FillJump(engine::FeedbackPlayer& player);
void FillFall(engine::FeedbackPlayer& player);
void FillLanding(engine::FeedbackPlayer& player);
void FillDeath(engine::FeedbackPlayer& player);
void FillResurrect(engine::FeedbackPlayer& player);

// The skin's own feedbacks: its steps, jump, fall and landing.
void FillSkinFeedback(Korvane::CharacterAnimation& animation, Korvane::FootfallStepFeedback& steps);

// The game scene's sound hub, looping the music.
engine::GameObject& BuildAudioHub();

} // namespace content
