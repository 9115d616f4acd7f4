/*
 * Keeps one video player per configured clip ready and starts the right one on request. Start
 * fills each group's player list in the order of its clip list, PlayVideo looks a clip up by
 * pointer and plays the player at the same index, and StopLast acts on the player that PlayVideo
 * remembered. The static calls go through the registered instance and do nothing while there is
 * none.
 */
#include "interface/popup/PreloadVideos.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;

void PreloadVideos::Awake() {
    _instance.KeepLast(*this);
    World::Current().DontDestroyOnLoad(gameObject());
}

void PreloadVideos::Start() {
    for (VideoGroup& group : _groups) {
        // Sized before the loop, so that index i names the same clip and player in both lists.
        group._players.assign(group._clips.size(), Ref<VideoPlayer>());
        for (size_t i = 0; i < group._clips.size(); ++i) {
            GameObject& holder = GameObject::Create("VideoPlayer", &transform());
            auto& player = holder.AddComponent<VideoPlayer>();
            player.playOnAwake = false;
            player.isLooping = true;
            player.SetClip(group._clips[i].get());
            player.Prepare();
            group._players[i] = Ref<VideoPlayer>(&player);
        }
    }
}

void PreloadVideos::PlayVideoS(const VideoClip* clip) {
    if (PreloadVideos* preload = Instance()) preload->PlayVideo(clip);
}

void PreloadVideos::StopLastS() {
    if (PreloadVideos* preload = Instance()) preload->StopLast();
}

void PreloadVideos::PlayVideo(const VideoClip* clip) {
    if (!clip) return;
    for (VideoGroup& group : _groups) {
        for (size_t i = 0; i < group._clips.size() && i < group._players.size(); ++i) {
            if (group._clips[i].get() != clip) continue;
            VideoPlayer* player = group._players[i].get();
            // The first match ends the search, even when its player is gone; later groups holding
            // the same clip are not tried.
            if (!player) return;
            _lastPlayer = Ref<VideoPlayer>(player);
            player->SetTargetTexture(group._videoTexture);
            player->Play();
            return;
        }
    }
}

void PreloadVideos::StopLast() {
    if (VideoPlayer* player = lastPlayer()) {
        player->Pause();
        player->Rewind();
    }
}

namespace Korvane {

void PlayVideo::Start() {
    // Wiped to transparent first, so that no earlier picture stays in the texture until the clip
    // draws.
    if (_videoTexture) _videoTexture->Clear(Color(0, 0, 0, 0));
    PreloadVideos::PlayVideoS(_video.get());
}

} // namespace Korvane
