#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "engine/core/World.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

// The two mixer groups the game's settings control.
enum class AudioTrack { Effects, Music };

// One sound that started, as the audio system reports it (tests record these).
struct AudioPlayback {
    uint64_t voice = 0;
    std::string clip;
    std::string source; // the source's object, empty for a sound at a point
    AudioTrack track = AudioTrack::Effects;
    float volume = 1; // the source's volume times the one-shot scale (before track and master)
    float pitch = 1;
    bool oneShot = false;
    bool loop = false;
    Vector3 position;
    float time = 0; // realtimeSinceStartup when it started
};

// The engine's sound: every playing voice, its timing, the track volumes and the device.
// Voices advance by real (unscaled) frame time times their pitch, just before Update, so a
// sound keeps its pace when the game slows or pauses; a voice that is not looping ends once its
// clip's length has passed. The timing is the same on every device; the null device (the
// default, for headless runs and tests) renders nothing.
class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    static AudioSystem& Get() { return World::Current().System<AudioSystem>(); }

    // Replaces the device (voices already playing continue on the new one).
    void UseDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *_device; }

    float masterVolume() const { return _master; }
    void SetMasterVolume(float volume);
    float trackVolume(AudioTrack track) const { return _tracks[Index(track)].volume; }
    void SetTrackVolume(AudioTrack track, float volume);
    bool trackMuted(AudioTrack track) const { return _tracks[Index(track)].muted; }
    void SetTrackMuted(AudioTrack track, bool muted);

    // A one-shot with no source (on the effects track).
    void PlayClipAtPoint(AudioClip& clip, const Vector3& position, float volume = 1.0f);

    int voiceCount() const { return static_cast<int>(_voices.size()); }

    // Raised for every voice that starts.
    Event<const AudioPlayback&> onPlay;

    // Used by AudioSource.
    uint64_t StartVoice(AudioSource* source, AudioClip& clip, float volumeScale, bool oneShot);
    void StopVoice(uint64_t id);
    void StopVoicesOf(const AudioSource* source);
    bool IsVoiceActive(uint64_t id) const { return Find(id) != nullptr; }
    bool IsVoicePaused(uint64_t id) const {
        const Voice* voice = Find(id);
        return voice && voice->paused;
    }
    bool HasVoicesOf(const AudioSource* source, bool includePaused) const;
    double VoicePosition(uint64_t id) const;
    void SetVoicePosition(uint64_t id, double seconds);
    void SetVoicePaused(uint64_t id, bool paused);

    void OnBeforeUpdate() override;
    void OnShutdown() override;

private:
    struct Track {
        float volume = 1;
        bool muted = false;
    };
    struct Voice {
        uint64_t id = 0;
        Ref<AudioSource> source;
        bool hasSource = false;
        std::shared_ptr<const AudioClipData> data;
        double length = 0;
        double position = 0;
        float volumeScale = 1;
        float volume = 1; // without a source
        AudioTrack track = AudioTrack::Effects;
        bool oneShot = false;
        bool paused = false;
        // What the device was last told.
        float sentVolume = -1, sentPitch = -1;
        bool sentLoop = false, sentPaused = false;
    };
    static size_t Index(AudioTrack track) { return track == AudioTrack::Music ? 1 : 0; }
    Voice* Find(uint64_t id);
    const Voice* Find(uint64_t id) const;
    void Resolve(const Voice& voice, float& volume, float& pitch, bool& loop) const;
    void Send(Voice& voice, bool force);

    std::unique_ptr<AudioDevice> _device;
    std::vector<Voice> _voices;
    Track _tracks[2];
    float _master = 1;
    uint64_t _nextId = 1;
};

} // namespace engine
