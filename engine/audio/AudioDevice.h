#pragma once

#include "engine/audio/AudioMixer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

// Where the engine's voices are heard. The audio system keeps the timing of every voice on
// the game side (so is-playing answers the same on every device); a device only renders them.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    virtual void Start(const DeviceVoice& voice) = 0;
    virtual void Update(uint64_t id, float volume, float pitch, bool loop, bool paused) = 0;
    virtual void Stop(uint64_t id) = 0;
    virtual void StopAll() = 0;
};

// Headless runs and tests: hears nothing, counts what it was asked to do.
class NullAudioDevice final : public AudioDevice {
public:
    std::string_view name() const override { return "null"; }
    void Start(const DeviceVoice&) override { ++_starts; }
    void Update(uint64_t, float, float, bool, bool) override {}
    void Stop(uint64_t) override { ++_stops; }
    void StopAll() override {}
    int starts() const { return _starts; }
    int stops() const { return _stops; }

private:
    int _starts = 0;
    int _stops = 0;
};

// The sound card, through SDL_mixer: the engine's own mixer runs inside the mixer's music
// hook, so effects and music share one stream with per-voice pitch.
class SdlAudioDevice final : public AudioDevice {
public:
    // Opens the default output (or the SDL audio driver named, e.g. "dummy"); nullptr when no
    // device could be opened (the reason is logged).
    static std::unique_ptr<SdlAudioDevice> Open(std::string_view driver = {}, int rate = 48000);
    ~SdlAudioDevice() override;

    std::string_view name() const override { return "sdl"; }
    void Start(const DeviceVoice& voice) override;
    void Update(uint64_t id, float volume, float pitch, bool loop, bool paused) override;
    void Stop(uint64_t id) override;
    void StopAll() override;

    int rate() const { return _rate; }
    int channels() const { return _channels; }
    int voiceCount();

private:
    SdlAudioDevice() = default;
    static void Hook(void* self, uint8_t* stream, int bytes);

    std::mutex _mutex;
    AudioMixer _mixer;
    int _rate = 48000;
    int _channels = 2;
    bool _floatOutput = true;
    bool _ownsSubsystem = false;
    std::vector<float> _scratch;
};

} // namespace engine
