#pragma once

#include "engine/core/Component.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace Korvane {

// Footstep sounds played from animation events, at most one every half second.
class StepAudioPlayer : public Component {
public:
    std::vector<Ref<AudioClip>> _stepSound;
    float _cooldown = 0;

    void Awake() override;
    void Update() override;
    // One step sound, unless the last one was less than half a second ago.
    void Play();

private:
    Ref<AudioSource> _source;
};

} // namespace Korvane
