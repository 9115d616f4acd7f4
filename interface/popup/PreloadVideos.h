#pragma once

#include "engine/async/Behaviour.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

#include <memory>
#include <vector>

namespace engine {
class RenderTexture;
class VideoClip;
class VideoPlayer;
} // namespace engine

// Prepares one looping player per configured clip when it starts, so that a popup only has
// to route a ready player into its texture and play it. It outlives scene loads.
class PreloadVideos : public engine::Behaviour {
public:
    struct VideoGroup {
        std::vector<engine::Ref<engine::VideoClip>> _clips;
        std::vector<engine::Ref<engine::VideoPlayer>> _players;
        std::shared_ptr<engine::RenderTexture> _videoTexture;
    };

    std::vector<VideoGroup> _groups;

    static PreloadVideos* Instance() { return _instance.get(); }
    static engine::VideoPlayer* lastPlayer() { return _lastPlayer.get().get(); }

    static void PlayVideoS(const engine::VideoClip* clip);
    static void StopLastS();
    void PlayVideo(const engine::VideoClip* clip);
    void StopLast();

    void Awake() override;
    void Start() override;

private:
    static inline engine::SingleInstance<PreloadVideos> _instance;
    static inline engine::Static<engine::Ref<engine::VideoPlayer>> _lastPlayer;
};

namespace Korvane {

// Plays one clip into a texture when it starts, through the preloaded players.
class PlayVideo : public engine::Behaviour {
public:
    std::shared_ptr<engine::RenderTexture> _videoTexture;
    engine::Ref<engine::VideoClip> _video;

    void Start() override;
};

} // namespace Korvane
