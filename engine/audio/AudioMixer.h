#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// What a device is told about one playing sound.
struct DeviceVoice {
    uint64_t id = 0;
    std::shared_ptr<const AudioClipData> data;
    double startSeconds = 0; // where in the clip to begin
    float volume = 1;        // final gain: source, track and master volumes multiplied
    float pitch = 1;
    bool loop = false;
    bool paused = false;
};

// Mixes voices into interleaved float output, resampling each clip by its frequency and pitch
// (linear interpolation). Mono clips go to every output channel; clips with more channels
// than the output drop the extra ones. A voice that runs off the end of its clip (and does
// not loop) leaves the mixer by itself. Not thread-safe: the device that owns one guards it.
class AudioMixer {
public:
    void Start(const DeviceVoice& voice);
    void Update(uint64_t id, float volume, float pitch, bool loop, bool paused);
    void Stop(uint64_t id);
    void StopAll() { _voices.clear(); }
    int voiceCount() const { return static_cast<int>(_voices.size()); }
    bool Has(uint64_t id) const;

    // Adds `frames` frames of `channels` channels at `rate` frames per second into `out`
    // (which the caller clears or pre-fills).
    void Mix(float* out, int frames, int channels, int rate);

private:
    struct Voice {
        DeviceVoice desc;
        double cursor = 0; // in source frames
    };
    std::vector<Voice> _voices;
};

} // namespace engine
