#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/RenderTexture.h"
#include "engine/video/VideoClip.h"

#include <memory>
#include <vector>

namespace engine {

enum class VideoTimeMode { Unscaled, Scaled };

// Plays a video clip into a render texture (or only into its own frame buffer when it has
// none). Time advances in the player's Update by the frame time (real time by default, so a
// video in a pause screen runs) times the playback speed; the frame shown is the one whose
// slot the time is in. When the time reaches the clip's length the player raises
// loopPointReached: a looping player goes on from the start, otherwise it stops on the last
// frame. Prepare loads the first frame at once; prepareCompleted follows in the player's next
// Update. A frame of another size than the target texture is scaled to it (nearest pixel).
// Disabling the player, or deactivating its object, stops it.
class VideoPlayer : public Component {
public:
    VideoClip* clip() const { return _clip.get(); }
    // A new clip unprepares the player and puts its time back to 0.
    void SetClip(VideoClip* clip);
    const std::shared_ptr<RenderTexture>& targetTexture() const { return _target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);

    bool isLooping = false;
    bool playOnAwake = false; // play each time the player is enabled
    VideoTimeMode timeMode = VideoTimeMode::Unscaled;

    float playbackSpeed() const { return _speed; }
    void SetPlaybackSpeed(float speed); // 0 or more; 0 holds the frame

    void Prepare();
    bool isPrepared() const { return _prepared; }
    // Prepares first when needed; goes on from where the time stands (from the start when the
    // clip had run to its end).
    void Play();
    // Holds the current frame.
    void Pause();
    // Back to the start, not playing.
    void Stop();
    // Back to the start; keeps playing or paused as it was.
    void Rewind() { SetTime(0); }
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _prepared && !_playing; }

    double time() const { return _time; }
    void SetTime(double seconds);
    int frame() const { return _frame; }
    void SetFrame(int frame);
    int frameCount() const { return _clip ? _clip->frameCount() : 0; }
    double length() const { return _clip ? _clip->length() : 0.0; }

    // The frame shown, top row first (the clip's own size), without a target texture too.
    const std::vector<Color32>& framePixels() const { return _pixels; }
    int frameWidth() const { return _clip ? _clip->width() : 0; }
    int frameHeight() const { return _clip ? _clip->height() : 0; }

    Event<VideoPlayer&> prepareCompleted;
    Event<VideoPlayer&> started;
    Event<VideoPlayer&> loopPointReached;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Show(int frame);
    void WriteTarget();
    int FrameAt(double time) const;

    Ref<VideoClip> _clip;
    std::shared_ptr<RenderTexture> _target;
    float _speed = 1;
    bool _prepared = false;
    bool _preparedPending = false;
    bool _playing = false;
    double _time = 0;
    int _frame = -1; // the frame in _pixels
    int _failedFrame = -1;
    std::vector<Color32> _pixels;
    std::vector<Color32> _spare;
};

} // namespace engine
