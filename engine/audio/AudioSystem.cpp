/*
 * Keeps the list of playing voices with their positions and mirrors it to the output device.
 * Starting a voice adds it to _voices, sends it to the device and reports it through onPlay.
 * OnBeforeUpdate then advances each voice, wraps or ends it, and sends on whatever changed.
 * Volume, pitch and loop are read anew from the source by Resolve, so its setters need not call
 * the system. The device is never asked whether a voice has ended; the position kept here decides.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Float frame times summed over a clip's length land a hair short of it; within this a
// clip counts as finished.
constexpr double kEndTolerance = 1e-4;

} // namespace

AudioSystem::AudioSystem(World&) : _device(std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::UseDevice(std::unique_ptr<AudioDevice> device) {
    // A null device is replaced by the silent one, so _device can be used everywhere without a
    // check.
    if (!device) device = std::make_unique<NullAudioDevice>();
    // The old device is silenced before it is released; then the live voices start on the new one
    // from their current positions, so a swap does not restart them.
    _device->StopAll();
    _device = std::move(device);
    for (Voice& voice : _voices)
        Send(voice, true);
}

void AudioSystem::SetMasterVolume(float volume) {
    // Only stored here. Playing voices pick it up when Resolve runs for them in the next update.
    _master = Mathf::Clamp01(volume);
}

void AudioSystem::SetTrackVolume(AudioTrack track, float volume) {
    _tracks[Index(track)].volume = Mathf::Clamp01(volume);
}

void AudioSystem::SetTrackMuted(AudioTrack track, bool muted) {
    _tracks[Index(track)].muted = muted;
}

// The pointer is into _voices and is good only until a voice is added or removed.
AudioSystem::Voice* AudioSystem::Find(uint64_t id) {
    for (Voice& voice : _voices) {
        if (voice.id == id) return &voice;
    }
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(uint64_t id) const {
    // The cast is sound because the other overload changes nothing, and the result is const again.
    return const_cast<AudioSystem*>(this)->Find(id);
}

// Multiplies the gains: scale 0.5, source 0.8, track 0.5 and master 1 give 0.2. Muting only sets
// the gain to 0, so a muted voice still moves on and ends on time.
void AudioSystem::Resolve(const Voice& voice, float& volume, float& pitch, bool& loop) const {
    const Track& track = _tracks[Index(voice.track)];
    float gain = voice.volumeScale;
    pitch = 1;
    loop = false;
    if (voice.hasSource) {
        AudioSource* source = voice.source.get();
        // If the source is gone, pitch 1 and no loop remain; OnBeforeUpdate ends such a voice
        // before it gets here.
        if (source) {
            gain *= source->mute() ? 0.0f : source->volume();
            pitch = source->pitch();
            loop = !voice.oneShot && source->loop();
        }
    } else {
        gain *= voice.volume;
    }
    volume = track.muted ? 0.0f : gain * track.volume * _master;
}

void AudioSystem::Send(Voice& voice, bool force) {
    float volume, pitch;
    bool loop;
    Resolve(voice, volume, pitch, loop);
    // A forced send starts the voice on the device at its current position. Otherwise the device
    // hears of it only when a value differs from the last one sent, so a steady voice costs no
    // device call per frame.
    if (force) {
        DeviceVoice desc;
        desc.id = voice.id;
        desc.data = voice.data;
        desc.startSeconds = voice.position;
        desc.volume = volume;
        desc.pitch = pitch;
        desc.loop = loop;
        desc.paused = voice.paused;
        _device->Start(desc);
    } else if (volume != voice.sentVolume || pitch != voice.sentPitch || loop != voice.sentLoop ||
               voice.paused != voice.sentPaused) {
        _device->Update(voice.id, volume, pitch, loop, voice.paused);
    } else {
        return;
    }
    voice.sentVolume = volume;
    voice.sentPitch = pitch;
    voice.sentLoop = loop;
    voice.sentPaused = voice.paused;
}

uint64_t AudioSystem::StartVoice(AudioSource* source, AudioClip& clip, float volumeScale, bool oneShot) {
    // 0 tells the caller that no voice was made; AudioSource stores it as none.
    if (!clip.loaded()) return 0;
    Voice voice;
    voice.id = _nextId++;
    voice.source = source;
    // Tells a voice that never had a source from one whose source was destroyed, as the reference
    // is empty in both cases. Only the second kind is ended early.
    voice.hasSource = source != nullptr;
    voice.data = clip.data();
    // Seconds at pitch 1: 66150 frames at 44100 last 1.5.
    voice.length = static_cast<double>(voice.data->frames()) / voice.data->frequency;
    voice.volumeScale = volumeScale;
    // Fixed at the start, so a later SetTrack on the source affects only voices started after it.
    voice.track = source ? source->track() : AudioTrack::Effects;
    voice.oneShot = oneShot;
    _voices.push_back(voice);
    Voice& added = _voices.back();
    Send(added, true);

    AudioPlayback playback;
    playback.voice = added.id;
    playback.clip = clip.name();
    playback.track = added.track;
    playback.oneShot = oneShot;
    playback.time = Time::realtimeSinceStartup();
    if (source) {
        playback.source = source->gameObject().name();
        playback.volume = source->volume() * volumeScale;
        playback.pitch = source->pitch();
        playback.loop = !oneShot && source->loop();
        playback.position = source->transform().position();
    } else {
        playback.volume = volumeScale;
    }
    // Copied before the event, since a listener may start or stop voices, and that can move the
    // elements of _voices and leave added dangling.
    uint64_t id = added.id;
    onPlay.Invoke(playback);
    return id;
}

void AudioSystem::PlayClipAtPoint(AudioClip& clip, const Vector3& position, float volume) {
    if (!clip.loaded()) return;
    Voice voice;
    voice.id = _nextId++;
    voice.data = clip.data();
    voice.length = static_cast<double>(voice.data->frames()) / voice.data->frequency;
    // With no source to read, Resolve takes the gain from this value, and pitch stays 1. The
    // position is only reported in the event and does not alter the sound.
    voice.volume = Mathf::Clamp01(volume);
    voice.oneShot = true;
    _voices.push_back(voice);
    Send(_voices.back(), true);

    AudioPlayback playback;
    playback.voice = voice.id;
    playback.clip = clip.name();
    playback.volume = voice.volume;
    playback.oneShot = true;
    playback.position = position;
    playback.time = Time::realtimeSinceStartup();
    onPlay.Invoke(playback);
}

void AudioSystem::StopVoice(uint64_t id) {
    auto it = std::find_if(_voices.begin(), _voices.end(), [id](const Voice& v) { return v.id == id; });
    if (it == _voices.end()) return;
    _voices.erase(it);
    _device->Stop(id);
}

void AudioSystem::StopVoicesOf(const AudioSource* source) {
    for (size_t i = 0; i < _voices.size();) {
        Voice& voice = _voices[i];
        // Also clears out voices whose own source is gone, whichever source was asked for. The
        // index stays put after an erase because the next voice moves into that slot.
        if (voice.hasSource && (voice.source.get() == source || !voice.source)) {
            uint64_t id = voice.id;
            _voices.erase(_voices.begin() + static_cast<std::ptrdiff_t>(i));
            _device->Stop(id);
        } else {
            ++i;
        }
    }
}

bool AudioSystem::HasVoicesOf(const AudioSource* source, bool includePaused) const {
    return std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) {
        return v.hasSource && v.source.get() == source && (includePaused || !v.paused);
    });
}

double AudioSystem::VoicePosition(uint64_t id) const {
    const Voice* voice = Find(id);
    return voice ? voice->position : 0.0;
}

void AudioSystem::SetVoicePosition(uint64_t id, double seconds) {
    Voice* voice = Find(id);
    if (!voice) return;
    // Seeking to 9 in a 2 second clip gives 2, and a voice that neither loops nor is paused then
    // ends in the next update.
    voice->position = std::clamp(seconds, 0.0, voice->length);
    // The device starts it again from there.
    _device->Stop(id);
    Send(*voice, true);
}

void AudioSystem::SetVoicePaused(uint64_t id, bool paused) {
    if (Voice* voice = Find(id)) {
        // Sent at once instead of waiting for the next update.
        voice->paused = paused;
        Send(*voice, false);
    }
}

void AudioSystem::OnBeforeUpdate() {
    // Unscaled time, so sounds keep their pace while the game's time scale is changed or 0.
    double dt = Time::unscaledDeltaTime();
    for (size_t i = 0; i < _voices.size();) {
        Voice& voice = _voices[i];
        bool ended = voice.hasSource && !voice.source;
        if (!ended && !voice.paused) {
            float volume, pitch;
            bool loop;
            Resolve(voice, volume, pitch, loop);
            // Counted in clip seconds: a frame of 0.02 seconds at pitch 1.5 moves 0.03, and pitch
            // 0 holds the voice in place.
            voice.position += dt * pitch;
            if (voice.position >= voice.length - kEndTolerance) {
                if (loop && voice.length > 0) {
                    // Keeps the overshoot, so 2.01 in a 2 second clip becomes 0.01. A position
                    // just short of the end, such as 1.99995, survives fmod unchanged, and the
                    // next line sets it to 0 so the wrap is not lost.
                    voice.position = std::fmod(voice.position, voice.length);
                    if (voice.length - voice.position <= kEndTolerance) voice.position = 0;
                } else {
                    ended = true;
                }
            }
        }
        if (ended) {
            // Copied first, because after the erase the reference no longer names this voice.
            uint64_t id = voice.id;
            _voices.erase(_voices.begin() + static_cast<std::ptrdiff_t>(i));
            _device->Stop(id);
            continue;
        }
        Send(voice, false);
        ++i;
    }
}

void AudioSystem::OnShutdown() {
    _voices.clear();
    _device->StopAll();
}

} // namespace engine
