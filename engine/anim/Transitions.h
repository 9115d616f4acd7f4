#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/MixerState.h"
#include "engine/core/Vector.h"

#include <limits>
#include <memory>
#include <vector>

namespace engine {

// How an authored animation asset is played: the fade into it, its speed, where it
// starts and where it ends. Content fills these in; AnimationPlayer::Play applies them.
struct Transition {
    float fadeDuration = 0.25f;
    FadeMode fadeMode = FadeMode::FixedSpeed;
    float speed = 1;
    // NaN: a state still playing continues, one that is not starts from the beginning.
    // A number: every play starts there (in rounds).
    float normalizedStartTime = std::numeric_limits<float>::quiet_NaN();
    // NaN: the state's default end.
    float endNormalizedTime = std::numeric_limits<float>::quiet_NaN();
};

// A clip with its play settings.
struct ClipTransition : Transition {
    ClipPtr clip;

    ClipTransition() = default;
    explicit ClipTransition(ClipPtr clip, float fade = 0.25f) : clip(std::move(clip)) { fadeDuration = fade; }
    bool IsValid() const { return clip != nullptr; }
    // The clip's length at this speed (0 without a clip).
    float length() const;
};

// A one-dimensional mixer asset: clips at thresholds and a starting parameter.
struct LinearMixerTransition : Transition {
    struct Child {
        ClipPtr clip;
        float threshold = 0;
    };
    std::vector<Child> children;
    float defaultParameter = 0;

    bool IsValid() const { return !children.empty(); }
    // A new mixer state with these children and settings; make it once and replay it.
    std::shared_ptr<LinearMixerState> CreateState() const;
    // Writes the speed and the default parameter onto an existing state.
    void Apply(LinearMixerState& state) const;
};

// A two-dimensional mixer asset: clips at points and a starting parameter.
struct MixerTransition2D : Transition {
    struct Child {
        ClipPtr clip;
        Vector2 position;
    };
    std::vector<Child> children;
    Vector2 defaultParameter;

    bool IsValid() const { return !children.empty(); }
    std::shared_ptr<MixerState2D> CreateState() const;
    void Apply(MixerState2D& state) const;
};

} // namespace engine
