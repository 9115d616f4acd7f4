/*
 * Turns encoded bytes, caller-supplied samples or a generated wave into one AudioClipData block of
 * interleaved floats and gives it to the clip. LoadFile picks a decoder from the first bytes of
 * the file, while the generators fill a vector and pass it through SetSamples, which settles
 * channel count and frequency. Both paths fill a new block and replace _data only at the end, so
 * the block a voice already holds is not written to. The static makers prepare the clip first and
 * register it with Resources last.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

#include <SDL.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

std::shared_ptr<AudioClipData> DecodeWav(const std::vector<uint8_t>& bytes, std::string& error) {
    // SDL reads straight from the vector's memory, so bytes has to stay alive and unchanged until
    // the load call returns.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec source;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 tells SDL to close rw itself, on failure too, so no path here does it.
    if (!SDL_LoadWAV_RW(rw, 1, &source, &buffer, &length)) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes, to native
    // float. Resampling is left to AudioMixer.
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_F32SYS, source.channels,
                          source.freq) < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the grown data: 1000 bytes of 16-bit
    // samples become 2000 bytes of float.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // len_cvt only holds a result after a conversion; a file that is float already keeps its
    // original byte count.
    int bytesOut = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    auto data = std::make_shared<AudioClipData>();
    data->channels = source.channels;
    data->frequency = source.freq;
    data->samples.resize(static_cast<size_t>(bytesOut) / sizeof(float));
    std::memcpy(data->samples.data(), work.data(), data->samples.size() * sizeof(float));
    return data;
}

std::shared_ptr<AudioClipData> DecodeOgg(const std::vector<uint8_t>& bytes, std::string& error) {
    int channels = 0;
    int rate = 0;
    short* pcm = nullptr;
    // The decoder allocates pcm with malloc, hence std::free below, and returns the samples per
    // channel: 100 stereo frames mean 200 values in pcm.
    int frames =
        stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || channels <= 0) {
        error = "not a readable Ogg Vorbis stream";
        std::free(pcm);
        return nullptr;
    }
    auto data = std::make_shared<AudioClipData>();
    data->channels = channels;
    data->frequency = rate;
    data->samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so no sample leaves
    // the range.
    for (size_t i = 0; i < data->samples.size(); ++i)
        data->samples[i] = static_cast<float>(pcm[i]) / 32768.0f;
    std::free(pcm);
    return data;
}

} // namespace

bool AudioClip::LoadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error(fmt::format("Audio clip '{}': cannot open {}", name(), path.string()));
        return false;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<AudioClipData> data;
    // By content, not by file name.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        data = DecodeOgg(bytes, error);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        data = DecodeWav(bytes, error);
    } else {
        error = "neither WAV nor Ogg Vorbis";
    }
    // An unknown format and a failed decoder both end here with error set and _data not yet
    // touched.
    if (!data) {
        Log::Error(fmt::format("Audio clip '{}': cannot read {}: {}", name(), path.string(), error));
        return false;
    }
    _data = std::move(data);
    return true;
}

void AudioClip::SetSamples(std::vector<float> interleaved, int channels, int frequency) {
    auto data = std::make_shared<AudioClipData>();
    // Both values are divisors later, in frames(), length() and the voice length of AudioSystem,
    // so neither may be 0.
    data->channels = std::max(channels, 1);
    data->frequency = std::max(frequency, 1);
    // frames() counts from the stored size, so the samples must be in place before the resize.
    // Seven stereo samples count as 3 frames and are cut to 6.
    data->samples = std::move(interleaved);
    // A partial last frame is dropped so every frame has all its channels.
    data->samples.resize(static_cast<size_t>(data->frames()) * static_cast<size_t>(data->channels));
    _data = std::move(data);
}

void AudioClip::Synthesize(float seconds, const std::function<float(float)>& wave, int frequency) {
    frequency = std::max(frequency, 1);
    // Rounds to the nearest whole frame, so 0.1 seconds at 44100 gives 4410. A negative length
    // gives no frames and a clip that is not loaded().
    int frames = std::max(0, TruncToInt(std::lround(static_cast<double>(seconds) * frequency)));
    std::vector<float> samples(static_cast<size_t>(frames));
    // wave is called once per frame in rising time order, starting at 0, and its result is
    // clamped, so it may overshoot.
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = Mathf::Clamp(wave(static_cast<float>(i) / frequency), -1.0f, 1.0f);
    SetSamples(std::move(samples), 1, frequency);
}

// An amplitude above 1 is not rejected: the clamp in Synthesize flattens the peaks instead.
void AudioClip::SetTone(float seconds, float hertz, float amplitude, int frequency) {
    Synthesize(
        seconds, [=](float t) { return amplitude * std::sin(2.0f * Mathf::PI * hertz * t); }, frequency);
}

void AudioClip::SetSilence(float seconds, int channels, int frequency) {
    // SetSamples clamps these too, but the vector size is computed from them first, and a negative
    // channel count would turn into a huge size_t.
    frequency = std::max(frequency, 1);
    channels = std::max(channels, 1);
    int frames = std::max(0, TruncToInt(std::lround(static_cast<double>(seconds) * frequency)));
    SetSamples(std::vector<float>(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f),
               channels, frequency);
}

float AudioClip::length() const {
    // Without data there is nothing to divide, so the length is 0. Otherwise 22050 frames at 44100
    // give 0.5 seconds.
    if (!_data || _data->frequency <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(_data->frames()) / _data->frequency);
}

AudioClip* AudioClip::Load(std::string name, const std::filesystem::path& path) {
    auto clip = std::make_unique<AudioClip>();
    // Named before loading because the error messages of LoadFile print name(). On failure the
    // unique_ptr deletes the clip and nothing is registered.
    clip->SetName(name);
    if (!clip->LoadFile(path)) return nullptr;
    return static_cast<AudioClip*>(&Resources::Add(std::move(clip), name));
}

AudioClip& AudioClip::Tone(std::string name, float seconds, float hertz, float amplitude) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetTone(seconds, hertz, amplitude);
    return static_cast<AudioClip&>(Resources::Add(std::move(clip), name));
}

AudioClip& AudioClip::Silence(std::string name, float seconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetSilence(seconds);
    return static_cast<AudioClip&>(Resources::Add(std::move(clip), name));
}

} // namespace engine
