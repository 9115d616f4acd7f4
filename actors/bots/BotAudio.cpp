/*
 * Plays a random clip from the damage or the step list through the AudioSource found in Awake.
 * Damage sounds follow the health's event, which is connected only while the component is enabled;
 * step sounds are requested by callers and limited by a cooldown that Update runs down.
 */
#include "actors/bots/BotAudio.h"

#include "actors/bots/BotHealth.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Korvane::Bots {

namespace {

void PlayOneOf(AudioSource* source, const std::vector<Ref<AudioClip>>& clips) {
    if (!source || clips.empty()) return;
    if (AudioClip* clip = clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))].get())
        source->PlayOneShot(*clip);
}

} // namespace

void BotAudio::Awake() {
    _source = Ref<AudioSource>(GetComponent<AudioSource>());
}

void BotAudio::OnEnable() {
    if (BotHealth* health = _health.get())
        _onDamaged = health->OnDamaged.Add(this, [this] { PlayDamageClip(); });
}

void BotAudio::OnDisable() {
    if (BotHealth* health = _health.get()) health->OnDamaged.Remove(_onDamaged);
    _onDamaged = {};
}

void BotAudio::Update() {
    if (_stepCooldown > 0) _stepCooldown -= Time::deltaTime() * 2;
}

void BotAudio::PlayDamageClip() {
    PlayOneOf(_source.get(), _damageClips);
}

void BotAudio::PlayStepClip(float cooldown) {
    // A step asked for during the cooldown is dropped, not queued, and does not lengthen the wait.
    if (_stepCooldown > 0) return;
    _stepCooldown = cooldown;
    PlayOneOf(_source.get(), _stepClips);
}

} // namespace Korvane::Bots
