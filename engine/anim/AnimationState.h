#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/WeightFade.h"
#include "engine/async/Signal.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AnimationLayer;
class AnimationPlayer;
class Animator;
namespace detail {
struct PoseAccumulator;
struct EventBatch;
} // namespace detail

// How a cross-fade's time is read. FixedSpeed: the fade changes a weight by
// 1 / fadeDuration per second, so a state already half faded in needs half the time.
// FixedDuration: every weight reaches its target after exactly fadeDuration.
enum class FadeMode { FixedSpeed, FixedDuration };

// Something a layer plays: a clip or a mixer of clips. A state has a time, a speed, a
// weight within its layer (faded by Play), an end time with an optional end callback,
// and a completion that coroutines await:
//   co_await player.Play(clip, 0.3f);
// The completion of one play arrives when a non-looping state reaches its end time,
// when the state is stopped, or when another state replaces it on its layer (also
// when its player is destroyed); a looping state completes only by the last three.
class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    AnimationState() = default;
    virtual ~AnimationState() = default;
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    virtual std::string name() const = 0;
    // Seconds of one round (a mixer: its children's lengths by weight).
    virtual float length() const = 0;
    virtual bool isLooping() const = 0;

    float time() const { return static_cast<float>(_normalizedTime) * length(); }
    void SetTime(float seconds);
    // Rounds played: 0.5 halfway through the first, 1.25 a quarter into the second. A
    // non-looping state keeps counting past 1 while it holds its last pose.
    float normalizedTime() const { return static_cast<float>(_normalizedTime); }
    void SetNormalizedTime(float value);
    float speed() const { return _speed; }
    void SetSpeed(float value) { _speed = value; }
    // A paused state keeps its weight and pose but its time stands still.
    bool isPlaying() const { return _playing; }
    void SetPlaying(bool value) { _playing = value; }

    // Weight within the layer, 0..1.
    float weight() const { return _fade.weight; }
    float targetWeight() const { return _fade.target; }
    bool isFading() const { return _fade.fading(); }
    // Sets the weight at once (cancels a running fade).
    void SetWeight(float value) { _fade.Set(value); }
    // Fades the weight to `target` in `duration` seconds (0: at once).
    void StartFade(float target, float duration) { _fade.Start(target, duration); }
    // Weight times the layer's weight: how much of the final pose is this state's.
    float effectiveWeight() const;
    AnimationLayer* layer() const { return _layer; }

    // The end time in rounds (default: 1 forward, 0 when the speed is negative). The
    // end callback runs once each time playback passes it: once per round for a
    // looping state, once for a non-looping one. It belongs to the current play: it is
    // cleared when the state is stopped, replaced or started again from the start.
    float endNormalizedTime() const;
    void SetEndNormalizedTime(float value) { _endNormalizedTime = value; }
    void SetOnEnd(std::function<void()> callback) { _onEnd = std::move(callback); }
    bool hasOnEnd() const { return static_cast<bool>(_onEnd); }
    // A non-looping state at or past its end time.
    bool isAtEnd() const;

    // The awaitable end of the current play (see above).
    Signal Completion() const { return _completion; }
    auto operator co_await() const { return _completion.operator co_await(); }

    // Weight 0, time 0, not playing; its completion arrives.
    void Stop();

protected:
    friend class AnimationLayer;
    friend class AnimationPlayer;
    friend class MixerState;

    // Makes sure the bone indices of the tracks match the animator's bindings.
    virtual void Resolve(Animator& animator) = 0;
    // Adds this state's pose with `weight` (already the product of every enclosing weight).
    virtual void Accumulate(const Animator& animator, detail::PoseAccumulator& pose, float weight) = 0;
    // Adds weight * curve value for each requested name that the state's clips carry.
    virtual void AddCurves(const std::vector<std::string>& names, std::vector<float>& values,
                           float weight) const = 0;
    // Marks the animator bones that this state moves.
    virtual void MarkBones(std::vector<uint8_t>& animated) const = 0;
    // Named events between the previous and the current time.
    virtual void CollectEvents(std::vector<AnimationEvent>& out) const = 0;
    // Children follow the time (mixers).
    virtual void OnTimeChanged() {}

    // One evaluation step: fade, time, end detection.
    void UpdateFade(float deltaTime);
    void Advance(float deltaTime, detail::EventBatch& batch, bool raise);
    // A fresh play from the start: new completion, no end callback.
    void Restart(float normalizedStart);
    void CompletePlay();

    AnimationLayer* _layer = nullptr;
    double _normalizedTime = 0;
    double _previousNormalizedTime = 0;
    float _speed = 1;
    bool _playing = false;
    WeightFade _fade;
    float _endNormalizedTime = std::numeric_limits<float>::quiet_NaN();
    bool _endReached = false;
    std::function<void()> _onEnd;
    Signal _completion;
};

using StatePtr = std::shared_ptr<AnimationState>;

// One clip played by itself or as a child of a mixer.
class ClipState : public AnimationState {
public:
    explicit ClipState(ClipPtr clip);

    const ClipPtr& clip() const { return _clip; }
    std::string name() const override { return _clip ? _clip->name() : std::string(); }
    float length() const override { return _clip ? _clip->length() : 0.0f; }
    bool isLooping() const override { return _clip && _clip->isLooping(); }

protected:
    friend class MixerState;
    void Resolve(Animator& animator) override;
    void Accumulate(const Animator& animator, detail::PoseAccumulator& pose, float weight) override;
    void AddCurves(const std::vector<std::string>& names, std::vector<float>& values,
                   float weight) const override;
    void MarkBones(std::vector<uint8_t>& animated) const override;
    void CollectEvents(std::vector<AnimationEvent>& out) const override;

    // Clip time (seconds) of a normalized time, wrapped for looping clips.
    float ClipTime(double normalized) const;

private:
    ClipPtr _clip;
    // Animator bone of each track (-1: not bound), valid for these versions.
    std::vector<int> _boneOfTrack;
    uint64_t _clipVersion = 0;
    uint64_t _bindingVersion = 0;
    const Animator* _boundTo = nullptr;
};

} // namespace engine
