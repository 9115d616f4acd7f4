/*
 * Passes a source's commands on to AudioSystem, which owns the voices. The source remembers only
 * the id of its main voice in _main, with 0 for none; one-shots are reached by asking for all
 * voices of this source. The system drops ended voices without telling the source, so _main can
 * outlive its voice, and lookups with it then find nothing.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

void AudioSource::SetVolume(float volume) {
    // Clamping by comparison does not reliably catch NaN, so it is turned into silence first.
    _volume = std::isnan(volume) ? 0.0f : Mathf::Clamp01(volume);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = std::isnan(pitch) ? 1.0f : Mathf::Max(pitch, 0.0f);
}

bool AudioSource::CanPlay() const {
    if (IsDestroyed()) return false;
    if (!isActiveAndEnabled()) {
        Log::Warning(
            fmt::format("Audio source on '{}' cannot play while it is disabled", gameObject().name()));
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay()) return;
    AudioSystem& audio = AudioSystem::Get();
    if (_main) audio.StopVoice(_main);
    // Cleared before the clip is checked, so a source without a clip does not keep the id of the
    // stopped voice.
    _main = 0;
    // StartVoice returns 0 for a clip without samples, which leaves _main at none.
    if (AudioClip* clip = _clip.get()) _main = audio.StartVoice(this, *clip, 1.0f, false);
}

void AudioSource::Stop() {
    if (auto* audio = gameObject().world().FindSystem<AudioSystem>()) audio->StopVoicesOf(this);
    _main = 0;
}

void AudioSource::Pause() {
    if (!_main) return;
    if (auto* audio = gameObject().world().FindSystem<AudioSystem>()) audio->SetVoicePaused(_main, true);
}

void AudioSource::UnPause() {
    if (!_main) return;
    if (auto* audio = gameObject().world().FindSystem<AudioSystem>()) audio->SetVoicePaused(_main, false);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale) {
    if (!CanPlay()) return;
    // The id is not kept, so Pause and SetTime do not reach a one-shot.
    AudioSystem::Get().StartVoice(this, clip, Mathf::Max(volumeScale, 0.0f), true);
}

bool AudioSource::isPlaying() const {
    auto* audio = gameObject().world().FindSystem<AudioSystem>();
    // The false leaves out paused voices: after Pause this answers false unless a one-shot still
    // runs.
    return audio && audio->HasVoicesOf(this, false);
}

bool AudioSource::isPaused() const {
    auto* audio = gameObject().world().FindSystem<AudioSystem>();
    return audio && _main && audio->IsVoicePaused(_main);
}

float AudioSource::time() const {
    auto* audio = gameObject().world().FindSystem<AudioSystem>();
    return audio && _main ? static_cast<float>(audio->VoicePosition(_main)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!_main) return;
    if (auto* audio = gameObject().world().FindSystem<AudioSystem>()) audio->SetVoicePosition(_main, seconds);
}

void AudioSource::OnEnable() {
    if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

} // namespace engine
