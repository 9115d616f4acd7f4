/*
 * Keeps the states that play on one layer and moves weight between them. Play takes a state in
 * through Adopt, fades or cuts the others, completes their plays and brings the new state, and the
 * layer where needed, up to weight 1. A state's _layer pointer and its place in _states change
 * together in Adopt and Release, which keeps it on one layer at a time. MaskFor caches the
 * per-bone mask answers for the player's blending.
 */
#include "engine/anim/AnimationLayer.h"

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/Animator.h"
#include "engine/core/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationLayer::~AnimationLayer() {
    for (auto& state : _states) {
        if (state->_layer == this) state->_layer = nullptr;
    }
}

void AnimationLayer::Adopt(const StatePtr& state) {
    if (state->_layer == this) return;
    if (state->_layer) state->_layer->Release(*state);
    state->_layer = this;
    _states.push_back(state);
}

// Drops the layer's references to the state, so the caller must hold its own until this returns.
void AnimationLayer::Release(AnimationState& state) {
    std::erase_if(_states, [&](const StatePtr& s) { return s.get() == &state; });
    for (auto it = _clipStates.begin(); it != _clipStates.end(); ++it) {
        if (it->second.get() == &state) {
            _clipStates.erase(it);
            break;
        }
    }
    if (_current.lock().get() == &state) _current.reset();
    state._layer = nullptr;
}

ClipState& AnimationLayer::GetOrCreateState(const ClipPtr& clip) {
    auto found = _clipStates.find(clip.get());
    if (found != _clipStates.end()) return *found->second;
    auto state = std::make_shared<ClipState>(clip);
    // The raw pointer is a usable key because the ClipState stores the clip for as long as the
    // entry exists.
    _clipStates.emplace(clip.get(), state);
    Adopt(state);
    return *state;
}

ClipState* AnimationLayer::FindState(const AnimationClip* clip) const {
    auto found = _clipStates.find(clip);
    return found == _clipStates.end() ? nullptr : found->second.get();
}

AnimationState& AnimationLayer::Play(const ClipPtr& clip, float fadeDuration, FadeMode mode) {
    ClipState& state = GetOrCreateState(clip);
    return Play(state.shared_from_this(), fadeDuration, mode);
}

AnimationState& AnimationLayer::Play(const StatePtr& state, float fadeDuration, FadeMode mode) {
    Adopt(state);
    _current = state;
    // Read before any weight changes, since it decides below whether the layer or the state does
    // the fading.
    bool silent = _fade.weight == 0 && _fade.target == 0;
    bool instant = fadeDuration <= 0 || silent;

    // Replaced states: faded out (or cut), their plays complete now.
    for (size_t i = 0; i < _states.size(); ++i) {
        // An index and an own reference keep the loop valid if completing a play changes _states.
        StatePtr other = _states[i];
        if (other == state) continue;
        bool active = other->_fade.weight > 0 || other->_fade.target > 0;
        if (!active) continue;
        if (instant) {
            other->SetWeight(0);
            other->_playing = false;
        } else {
            // At fixed speed a half-faded state needs half the time: weight 0.5 with a fade of 0.4
            // s gives 0.2 s.
            float duration = mode == FadeMode::FixedSpeed ? fadeDuration * other->_fade.weight : fadeDuration;
            other->StartFade(0, duration);
        }
        other->CompletePlay();
    }

    // Restart also completes the previous play and hands out a new completion.
    if (state->_fade.weight == 0) {
        state->Restart(0);
    } else if (state->_completion.completed()) {
        // Fading out after an earlier replacement, and wanted again: a new play.
        state->_completion = Signal();
    }
    state->_playing = true;
    if (instant) {
        state->SetWeight(1);
    } else {
        float duration =
            mode == FadeMode::FixedSpeed ? fadeDuration * (1 - state->_fade.weight) : fadeDuration;
        state->StartFade(1, duration);
    }

    if (silent && fadeDuration > 0) {
        StartFade(1, fadeDuration);
    } else if (_fade.target < 1 || _fade.weight < 1) {
        float duration = mode == FadeMode::FixedSpeed ? fadeDuration * (1 - _fade.weight) : fadeDuration;
        StartFade(1, duration);
    }
    return *state;
}

void AnimationLayer::Stop() {
    // Walks a copy, because stopping a state completes its play and what that wakes may change
    // _states.
    std::vector<StatePtr> states = _states;
    for (auto& state : states)
        state->Stop();
    SetWeight(0);
    _current.reset();
}

AnimationState* AnimationLayer::currentState() const {
    StatePtr state = _current.lock();
    if (!state || state->_layer != this) return nullptr;
    return state.get();
}

const std::vector<uint8_t>& AnimationLayer::MaskFor(const Animator& animator) {
    // Swapping the mask, editing it, rebinding or a new bone count makes the cache stale; the
    // initial count of -1 forces the first fill.
    bool stale = _maskCachedFor != _mask.get() || (_mask && _maskVersion != _mask->version()) ||
                 _maskBindingVersion != animator.bindingVersion() || _maskBoneCount != animator.boneCount();
    if (stale) {
        _maskBones.assign(static_cast<size_t>(animator.boneCount()), 1);
        if (_mask) {
            for (int i = 0; i < animator.boneCount(); ++i)
                _maskBones[static_cast<size_t>(i)] = _mask->Allows(animator.bonePath(i)) ? 1 : 0;
            _maskVersion = _mask->version();
        }
        _maskCachedFor = _mask.get();
        _maskBindingVersion = animator.bindingVersion();
        _maskBoneCount = animator.boneCount();
    }
    return _maskBones;
}

} // namespace engine
