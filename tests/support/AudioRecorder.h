#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace engine::testing {

// Records every sound the current world's audio system starts, in order. Make it after the
// TestWorld (it listens to that world's audio system and lets go before the world closes).
class AudioRecorder {
public:
    AudioRecorder() : _world(&World::Current()) {
        _connection = AudioSystem::Get().onPlay.Add([this](const AudioPlayback& p) { _plays.push_back(p); });
    }
    ~AudioRecorder() {
        if (!World::HasCurrent() || &World::Current() != _world) return;
        if (auto* audio = _world->FindSystem<AudioSystem>()) audio->onPlay.Remove(_connection);
    }
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    const std::vector<AudioPlayback>& plays() const { return _plays; }
    // The clip names in the order they started.
    std::vector<std::string> clips() const {
        std::vector<std::string> names;
        for (const AudioPlayback& p : _plays)
            names.push_back(p.clip);
        return names;
    }
    int Count(std::string_view clip) const {
        return static_cast<int>(std::count_if(_plays.begin(), _plays.end(),
                                              [&](const AudioPlayback& p) { return p.clip == clip; }));
    }
    void Clear() { _plays.clear(); }

private:
    World* _world;
    Connection _connection;
    std::vector<AudioPlayback> _plays;
};

} // namespace engine::testing
