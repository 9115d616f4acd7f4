#pragma once

#include "engine/anim/AnimationState.h"
#include "engine/anim/AvatarMask.h"
#include "engine/anim/WeightFade.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class AnimationPlayer;
class Animator;

// One layer of a player: the states it plays, its own weight (faded like a state's)
// and an optional mask of the bones it may move. Layers apply in index order, each
// over the result of those below (layer 0 over the skeleton's rest pose).
class AnimationLayer {
public:
    // Layer 0 starts at full weight, higher layers silent until something plays on them.
    AnimationLayer(AnimationPlayer& player, int index)
        : _player(&player), _index(index), _fade(index == 0 ? 1.0f : 0.0f) {}
    ~AnimationLayer();
    AnimationLayer(const AnimationLayer&) = delete;
    AnimationLayer& operator=(const AnimationLayer&) = delete;

    int index() const { return _index; }
    AnimationPlayer& player() const { return *_player; }

    float weight() const { return _fade.weight; }
    float targetWeight() const { return _fade.target; }
    void SetWeight(float value) { _fade.Set(value); }
    // Fades the layer's weight to `target` over `duration` seconds.
    void StartFade(float target, float duration) { _fade.Start(target, duration); }
    bool isFading() const { return _fade.fading(); }

    const AvatarMaskPtr& mask() const { return _mask; }
    void SetMask(AvatarMaskPtr mask) { _mask = std::move(mask); }

    // Plays `state` on this layer and fades every other state of the layer out (they
    // are replaced: their completions arrive now). With fadeDuration 0 the switch is
    // immediate. When the layer itself is silent (weight and target 0) the layer fades
    // in instead and the state starts at full weight. A state that is still part of the
    // output (weight above 0) continues where it is; one that is not starts from the
    // beginning. A state that belongs to another layer moves here.
    AnimationState& Play(const StatePtr& state, float fadeDuration = 0, FadeMode mode = FadeMode::FixedSpeed);
    AnimationState& Play(const ClipPtr& clip, float fadeDuration = 0, FadeMode mode = FadeMode::FixedSpeed);

    // The state this layer keeps for `clip` (made on first use).
    ClipState& GetOrCreateState(const ClipPtr& clip);
    ClipState* FindState(const AnimationClip* clip) const;

    // Every state at weight 0 and stopped, and the layer silent (weight 0).
    void Stop();

    // The state played last (still playing or fading in), or null.
    AnimationState* currentState() const;
    const std::vector<StatePtr>& states() const { return _states; }

private:
    friend class AnimationPlayer;
    void Adopt(const StatePtr& state);
    void Release(AnimationState& state);
    void UpdateFade(float deltaTime) { _fade.Step(deltaTime); }
    // Per-bone mask answers for the animator's current bindings.
    const std::vector<uint8_t>& MaskFor(const Animator& animator);

    AnimationPlayer* _player;
    int _index;
    WeightFade _fade;
    AvatarMaskPtr _mask;
    std::vector<StatePtr> _states;
    std::unordered_map<const AnimationClip*, std::shared_ptr<ClipState>> _clipStates;
    std::weak_ptr<AnimationState> _current;

    std::vector<uint8_t> _maskBones;
    const AvatarMask* _maskCachedFor = nullptr;
    unsigned _maskVersion = 0;
    uint64_t _maskBindingVersion = 0;
    int _maskBoneCount = -1;
};

} // namespace engine
