/*
 * Plays the music list and one-shot effects through assigned sources, staying silent where a
 * source or clip is missing. Update polls the music source each frame, and PlayLoop starts a clip
 * only when it finds that source idle.
 */
#include "foundation/objects/AudioPlayer.h"

using namespace engine;

void AudioPlayer::MusicLoop::PlayLoop(AudioSource& source) {
    if (source.isPlaying() || _clips.empty()) return;
    // The index is a public field and the list can shrink, so an out-of-range value restarts at
    // the first clip.
    if (_currentClipIndex < 0 || _currentClipIndex >= static_cast<int>(_clips.size())) _currentClipIndex = 0;
    if (AudioClip* clip = _clips[static_cast<size_t>(_currentClipIndex)].get()) {
        source.SetClip(clip);
        // A looping clip would keep the source busy and the list would never advance.
        source.SetLoop(false);
        source.Play();
    }
    // The index moves on even past an empty slot, so that slot costs one update rather than
    // blocking the list. With three clips it runs 0, 1, 2, 0.
    if (++_currentClipIndex >= static_cast<int>(_clips.size())) _currentClipIndex = 0;
}

void AudioPlayer::SWeapons::PlaySwitchWeaponSimple() {
    if (_source && _switchWeaponSimple) _source->PlayOneShot(*_switchWeaponSimple);
}

void AudioPlayer::PlaySFX(AudioClip& clip) {
    if (_sfxSource) _sfxSource->PlayOneShot(clip);
}

void AudioPlayer::Awake() {
    _instance.KeepLast(*this);
}

void AudioPlayer::Update() {
    if (_musicSource) _musicLoop.PlayLoop(*_musicSource);
}
