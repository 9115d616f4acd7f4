#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace Korvane::Bots {

class BotHealth;

// The bot's sounds: a hurt sound on every hit and step sounds with a cooldown.
class BotAudio : public Behaviour {
public:
    std::vector<Ref<AudioClip>> _damageClips;
    std::vector<Ref<AudioClip>> _stepClips;
    Ref<BotHealth> _health;
    Ref<AudioSource> _source;
    // Counts down at twice the frame time: a cooldown of 1 lasts half a second.
    float _stepCooldown = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void PlayDamageClip();
    void PlayStepClip(float cooldown);

private:
    Connection _onDamaged;
};

} // namespace Korvane::Bots
