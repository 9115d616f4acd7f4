#pragma once

#include "engine/core/Asset.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float samples in -1..1. Shared by a clip and every voice that
// plays it, so reloading a clip never pulls samples from under a playing voice.
struct AudioClipData {
    std::vector<float> samples;
    int channels = 1;
    int frequency = 44100; // sample frames per second
    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
};

// A sound asset: loaded from a WAV or Ogg Vorbis file or made in code. Clips are assets of
// the world (Resources), so content defines them by name and components keep Refs to them.
class AudioClip : public Asset {
public:
    // Decodes `path` (WAV: any format SDL reads; Ogg Vorbis). On failure logs an error and
    // leaves the clip as it was.
    bool LoadFile(const std::filesystem::path& path);
    // Interleaved samples in -1..1.
    void SetSamples(std::vector<float> interleaved, int channels, int frequency);
    // `seconds` of a sine tone (mono).
    void SetTone(float seconds, float hertz, float amplitude = 0.5f, int frequency = 44100);
    void SetSilence(float seconds, int channels = 1, int frequency = 44100);
    // `seconds` of mono sound from a function of time.
    void Synthesize(float seconds, const std::function<float(float time)>& wave, int frequency = 44100);

    // Seconds at pitch 1.
    float length() const;
    int frames() const { return _data ? _data->frames() : 0; }
    int channels() const { return _data ? _data->channels : 0; }
    int frequency() const { return _data ? _data->frequency : 0; }
    bool loaded() const { return _data && !_data->samples.empty(); }
    const std::shared_ptr<const AudioClipData>& data() const { return _data; }

    // Makes a clip in the current world's resources under `name`.
    static AudioClip* Load(std::string name, const std::filesystem::path& path); // nullptr on failure
    static AudioClip& Tone(std::string name, float seconds, float hertz, float amplitude = 0.5f);
    static AudioClip& Silence(std::string name, float seconds);

private:
    std::shared_ptr<const AudioClipData> _data;
};

} // namespace engine
