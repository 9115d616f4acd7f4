/*
 * Adds playing voices into an output buffer, moving a fractional cursor through each clip. Start,
 * Update and Stop edit the list by id, and Mix advances the cursors and drops voices that have
 * ended. Update leaves the cursor alone, so gain and pitch can change without a jump in the sound.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixer::Start(const DeviceVoice& voice) {
    // Voices without frames stay out, so Mix can wrap by the clip length without dividing by zero.
    if (!voice.data || voice.data->frames() == 0) return;
    // Keeps one voice per id; starting a live id restarts it.
    Stop(voice.id);
    Voice v;
    v.desc = voice;
    v.cursor = voice.startSeconds * voice.data->frequency;
    _voices.push_back(std::move(v));
}

void AudioMixer::Update(uint64_t id, float volume, float pitch, bool loop, bool paused) {
    for (Voice& v : _voices) {
        if (v.desc.id != id) continue;
        v.desc.volume = volume;
        v.desc.pitch = pitch;
        v.desc.loop = loop;
        v.desc.paused = paused;
    }
}

void AudioMixer::Stop(uint64_t id) {
    std::erase_if(_voices, [id](const Voice& v) { return v.desc.id == id; });
}

bool AudioMixer::Has(uint64_t id) const {
    return std::any_of(_voices.begin(), _voices.end(), [id](const Voice& v) { return v.desc.id == id; });
}

void AudioMixer::Mix(float* out, int frames, int channels, int rate) {
    if (frames <= 0 || channels <= 0 || rate <= 0) return;
    for (Voice& v : _voices) {
        // A skipped voice keeps its cursor and later goes on from the same place.
        if (v.desc.paused || v.desc.pitch <= 0.0f) continue;
        const AudioClipData& data = *v.desc.data;
        const int sourceChannels = data.channels;
        const double length = data.frames();
        // Source frames per output frame: a 44100 clip at pitch 1 on a 48000 output moves 0.91875.
        const double step = static_cast<double>(v.desc.pitch) * data.frequency / rate;
        const float gain = v.desc.volume;
        for (int f = 0; f < frames; ++f) {
            if (v.cursor >= length) {
                if (!v.desc.loop) break;
                // The overshoot is kept so loops stay in time: 100.5 in a 100-frame clip becomes
                // 0.5.
                v.cursor = std::fmod(v.cursor, length);
            }
            size_t i0 = static_cast<size_t>(v.cursor);
            size_t i1 = i0 + 1;
            // The last frame has no successor: a loop blends into frame 0, other voices repeat the
            // last frame.
            if (i1 >= static_cast<size_t>(length)) i1 = v.desc.loop ? 0 : i0;
            float frac = static_cast<float>(v.cursor - static_cast<double>(i0));
            for (int c = 0; c < channels; ++c) {
                int sc = sourceChannels == 1 ? 0 : std::min(c, sourceChannels - 1);
                // A stereo clip on four outputs leaves outputs 2 and 3 as they were.
                if (sourceChannels > 1 && c >= sourceChannels) continue;
                float a = data.samples[i0 * static_cast<size_t>(sourceChannels) + static_cast<size_t>(sc)];
                float b = data.samples[i1 * static_cast<size_t>(sourceChannels) + static_cast<size_t>(sc)];
                out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] +=
                    gain * (a + (b - a) * frac);
            }
            v.cursor += step;
        }
    }
    std::erase_if(_voices, [](const Voice& v) { return !v.desc.loop && v.cursor >= v.desc.data->frames(); });
}

} // namespace engine
