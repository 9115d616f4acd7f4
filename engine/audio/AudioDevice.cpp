/*
 * Runs an AudioMixer inside the music hook of SDL_mixer. Open starts SDL audio, opens the mixer
 * and then installs the hook; from then on SDL calls Hook from its audio thread whenever it needs
 * more sound. The voice calls change the same mixer from the game's side, so they and Hook all
 * take _mutex, and a long hold on either side delays the other.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace engine {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string_view driver, int rate) {
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    // SDL chooses its driver when the audio subsystem starts, so the hint has to come before that
    // and changes nothing if audio already runs.
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, std::string(driver).c_str());
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(fmt::format("Audio: no sound device ({}); running silent", SDL_GetError()));
            return nullptr;
        }
        // Remembered so that the destructor leaves SDL audio running when other code had started
        // it.
        device->_ownsSubsystem = true;
    }
    if (Mix_OpenAudio(rate, AUDIO_F32SYS, 2, 1024) != 0) {
        Log::Warning(fmt::format("Audio: cannot open the mixer ({}); running silent", Mix_GetError()));
        if (device->_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The opened device may differ from what was asked for, so Hook works with the values read
    // back here.
    Mix_QuerySpec(&frequency, &format, &channels);
    device->_rate = frequency;
    device->_channels = channels;
    device->_floatOutput = format == AUDIO_F32SYS;
    // Installed last: the callback can run at once and reads the rate, channels and format set
    // above.
    Mix_HookMusic(&SdlAudioDevice::Hook, device.get());
    Log::Info(fmt::format("Audio: {} Hz, {} channels on '{}'", frequency, channels,
                          SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Unhooked first, so no callback can reach this object while the rest is torn down.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Hook(void* self, uint8_t* stream, int bytes) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    std::lock_guard lock(device._mutex);
    int sampleBytes = device._floatOutput ? 4 : 2;
    // With stereo float output a frame is 8 bytes, so 8192 bytes ask for 1024 frames.
    int frames = bytes / (sampleBytes * device._channels);
    // The mixer adds to what is there, so the buffer starts from zeros on each call.
    device._scratch.assign(static_cast<size_t>(frames) * static_cast<size_t>(device._channels), 0.0f);
    device._mixer.Mix(device._scratch.data(), frames, device._channels, device._rate);
    if (device._floatOutput) {
        // Voices add up past full scale: 0.8 and 0.7 make 1.5, which is cut to 1.
        for (float& s : device._scratch)
            s = std::clamp(s, -1.0f, 1.0f);
        std::memcpy(stream, device._scratch.data(), device._scratch.size() * sizeof(float));
    } else {
        auto* out = reinterpret_cast<int16_t*>(stream);
        for (size_t i = 0; i < device._scratch.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(device._scratch[i], -1.0f, 1.0f) * 32767.0f);
    }
}

void SdlAudioDevice::Start(const DeviceVoice& voice) {
    std::lock_guard lock(_mutex);
    _mixer.Start(voice);
}

void SdlAudioDevice::Update(uint64_t id, float volume, float pitch, bool loop, bool paused) {
    std::lock_guard lock(_mutex);
    _mixer.Update(id, volume, pitch, loop, paused);
}

void SdlAudioDevice::Stop(uint64_t id) {
    std::lock_guard lock(_mutex);
    _mixer.Stop(id);
}

void SdlAudioDevice::StopAll() {
    std::lock_guard lock(_mutex);
    _mixer.StopAll();
}

int SdlAudioDevice::voiceCount() {
    std::lock_guard lock(_mutex);
    return _mixer.voiceCount();
}

} // namespace engine
