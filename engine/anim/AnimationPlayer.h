#pragma once

#include "engine/anim/AnimationLayer.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Pose.h"
#include "engine/anim/Transitions.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Animator;

// The layered animation player of a skeleton. It plays clips and mixers on layers,
// fades between them, raises events and writes the blended pose through the Animator
// on its object (one is added when missing).
//
// Frame evaluation: while both this component and its animator are enabled (and the
// object active), the player advances by Time::deltaTime() x the animator's speed in
// the animation step of the frame (after Update, routines and tweens; before
// LateUpdate). Evaluate(dt) advances by exactly dt at any moment, whether the player
// is enabled or not; with SetEvaluateByFrame(false) only Evaluate moves it.
//
// One evaluation: layer and state fades, state times, the pose written to the bones,
// root motion handed on, float curves updated, then (in the order they happened)
// named events, end callbacks and the completions of awaited states.
class AnimationPlayer final : public Component {
public:
    AnimationPlayer();
    ~AnimationPlayer() override;

    Animator* animator() const;

    // Layer `index`, made (with every layer below it) on first use.
    AnimationLayer& Layer(int index);
    int layerCount() const { return static_cast<int>(_layers.size()); }

    // See AnimationLayer::Play.
    AnimationState& Play(const ClipPtr& clip, float fadeDuration = 0, FadeMode mode = FadeMode::FixedSpeed,
                         int layer = 0);
    AnimationState& Play(const StatePtr& state, float fadeDuration = 0, FadeMode mode = FadeMode::FixedSpeed,
                         int layer = 0);
    // With the transition's fade, speed, start and end.
    AnimationState& Play(const ClipTransition& transition, int layer = 0);
    AnimationState& Play(const StatePtr& state, const Transition& settings, int layer = 0);

    // Holds the bones where they are now (a ragdoll's pose, say) and fades from that pose
    // into whatever plays over `duration` seconds: the next evaluation shows exactly the
    // held pose, later ones less and less of it. Play the next clip without a fade of its
    // own, so that nothing from before the hold shows through. The skeleton stays where it
    // is in the world even if the object carrying it moves.
    void FadeFromCurrentPose(float duration);
    bool isHoldingPose() const { return _heldWeight > 0; }

    // Stops every layer.
    void Stop();
    // Stops the states of `clip` on every layer.
    void Stop(const ClipPtr& clip);
    bool IsPlaying(const ClipPtr& clip) const;
    ClipState* FindState(const ClipPtr& clip, int layer = 0) const;
    AnimationState* currentState(int layer = 0) const;

    // Advances by exactly `deltaTime` seconds and writes the pose.
    void Evaluate(float deltaTime);
    bool evaluateByFrame() const { return _evaluateByFrame; }
    void SetEvaluateByFrame(bool value) { _evaluateByFrame = value; }

    // Float curves by name: the sum over every state of every layer of the curve's
    // value times the state's effective weight (clips without the curve add nothing).
    // Read through AnimatedFloat; values change at each evaluation.
    int FloatIndex(std::string_view name);
    float FloatValue(int index) const;
    float GetFloat(std::string_view name);

    // Named clip events as they pass, with their float argument.
    Event<const AnimationEvent&> onEvent;
    // The listeners of one event name (made on first use).
    Event<float>& Events(std::string_view name);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ApplyPose(Animator& animator);
    void Raise(detail::EventBatch& batch);

    std::vector<std::unique_ptr<AnimationLayer>> _layers;
    bool _evaluateByFrame = true;
    std::vector<std::string> _floatNames;
    std::vector<float> _floatValues;
    std::unordered_map<std::string, std::unique_ptr<Event<float>>> _channels;
    detail::EventBatch _batch;
    std::vector<Vector3> _heldPosition;
    std::vector<Quaternion> _heldRotation;
    // Bones whose parent is no bone keep their place in the world, wherever their parent
    // goes meanwhile (the body that lay still while the character's root rises).
    std::vector<uint8_t> _heldInWorld;
    float _heldWeight = 0;
    float _heldDuration = 0;
    bool _heldFresh = false;
};

} // namespace engine
