#include "health/StepAudioPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace Korvane {

void StepAudioPlayer::Awake() {
    _source = Ref<AudioSource>(GetComponent<AudioSource>());
}

void StepAudioPlayer::Update() {
    // The cooldown of 1 runs down at twice the frame time: half a second between steps.
    if (_cooldown > 0) _cooldown -= 2.0f * Time::deltaTime();
}

void StepAudioPlayer::Play() {
    if (_cooldown > 0) return;
    _cooldown = 1;
    if (!_source || _stepSound.empty()) return;
    AudioClip* clip = _stepSound[static_cast<size_t>(Random::Range(0, static_cast<int>(_stepSound.size())))];
    if (clip) _source->PlayOneShot(*clip);
}

} // namespace Korvane
