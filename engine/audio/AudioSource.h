#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

#include <cstdint>

namespace engine {

// Plays clips from an object: one main clip (Play, Stop, Pause, loop) and any number of
// one-shots on top of it. Volume and pitch apply to everything the source plays, also while
// it plays. A disabled source, or one on an inactive object, plays nothing, and disabling it
// stops what it plays. isPlaying is true until the main clip's length (and every one-shot's)
// has passed at the source's pitch.
class AudioSource : public Component {
public:
    AudioClip* clip() const { return _clip.get(); }
    void SetClip(AudioClip* clip) { _clip = clip; }
    float volume() const { return _volume; }
    void SetVolume(float volume); // clamped to 0..1
    float pitch() const { return _pitch; }
    void SetPitch(float pitch); // 0 or more; 0 holds the sound where it is
    bool loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }
    bool mute() const { return _mute; }
    void SetMute(bool mute) { _mute = mute; }
    AudioTrack track() const { return _track; }
    void SetTrack(AudioTrack track) { _track = track; }
    // Plays the clip each time the source is enabled on an active object.
    bool playOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool value) { _playOnAwake = value; }

    // Starts the clip from its beginning (restarting it if it plays; one-shots go on).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // `clip` once, on top of whatever the source plays, at volume times `volumeScale`.
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);

    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the main clip (0 when it does not play).
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanPlay() const;

    Ref<AudioClip> _clip;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _mute = false;
    bool _playOnAwake = false;
    AudioTrack _track = AudioTrack::Effects;
    uint64_t _main = 0;
};

} // namespace engine
