/*
 * Turns elapsed time into a frame index and puts that frame into a pixel buffer and, when there is
 * one, a target texture. Update advances the time and handles the clip's end, while Prepare and
 * the seeking methods set a position directly; all of them end in Show, which decodes only when
 * the index changes and then calls WriteTarget. Playback needs a prepared player, so Play and
 * Pause prepare it first when necessary.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Frame times summed in floats land a hair short of a frame boundary or the clip's end.
constexpr double kTolerance = 1e-6;

} // namespace

// Setting the same clip again keeps the position and playback. For a new one, _frame goes to -1 so
// that Show decodes even if the index is the same as before, and a pending prepareCompleted is
// dropped.
void VideoPlayer::SetClip(VideoClip* clip) {
    if (clip == _clip.get()) return;
    _clip = clip;
    _prepared = false;
    _preparedPending = false;
    _playing = false;
    _time = 0;
    _frame = -1;
    _failedFrame = -1;
    _pixels.clear();
}

void VideoPlayer::SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    _target = std::move(texture);
    // Show skips a frame that is already current, so a paused player would leave the new texture
    // unfilled without this.
    if (_frame >= 0) WriteTarget();
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    // std::max would let NaN through, and it would then spread into _time.
    _speed = std::isnan(speed) ? 1.0f : std::max(speed, 0.0f);
}

int VideoPlayer::FrameAt(double time) const {
    VideoClip* clip = _clip.get();
    if (!clip || !clip->loaded()) return -1;
    // The tolerance is in seconds, so it is scaled by the rate. At 30 frames a second, time
    // 0.0999999 gives 2.999997 + 0.00003, which is frame 3 and not 2.
    double position = time * clip->frameRate() + kTolerance * clip->frameRate();
    int frame = static_cast<int>(std::floor(position));
    return std::clamp(frame, 0, clip->frameCount() - 1);
}

void VideoPlayer::Prepare() {
    VideoClip* clip = _clip.get();
    if (!clip || !clip->loaded()) {
        Log::Warning(fmt::format("Video player on '{}' has no clip to prepare", gameObject().name()));
        return;
    }
    if (_prepared) return;
    _prepared = true;
    _preparedPending = true;
    Show(FrameAt(_time));
}

void VideoPlayer::Play() {
    if (IsDestroyed() || !isActiveAndEnabled()) return;
    if (!_prepared) Prepare();
    // Still unprepared means there was no usable clip; already playing means started must not be
    // raised again.
    if (!_prepared || _playing) return;
    // A clip that ran to its end starts over.
    if (_time + kTolerance >= length()) SetTime(0);
    _playing = true;
    started.Invoke(*this);
}

void VideoPlayer::Pause() {
    if (!_prepared) Prepare();
    _playing = false;
}

void VideoPlayer::Stop() {
    _playing = false;
    _time = 0;
    if (_prepared) Show(0);
}

void VideoPlayer::SetTime(double seconds) {
    double length = this->length();
    // Without a clip the length is 0 and so is the time. The full length is allowed; FrameAt then
    // clamps to the last frame.
    _time = std::clamp(std::isnan(seconds) ? 0.0 : seconds, 0.0, length);
    if (_prepared) Show(FrameAt(_time));
}

void VideoPlayer::SetFrame(int frame) {
    VideoClip* clip = _clip.get();
    if (!clip || !clip->loaded()) return;
    frame = std::clamp(frame, 0, clip->frameCount() - 1);
    SetTime(frame / static_cast<double>(clip->frameRate()));
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && _clip) Play();
}

// Time and frame are kept, so a later Play goes on from here.
void VideoPlayer::OnDisable() {
    _playing = false;
}

void VideoPlayer::Update() {
    if (_preparedPending) {
        // Cleared before the event, so a handler that sets and prepares another clip gets its own
        // prepareCompleted in the next Update.
        _preparedPending = false;
        prepareCompleted.Invoke(*this);
    }
    VideoClip* clip = _clip.get();
    if (!_playing || !clip || !clip->loaded()) return;
    float dt = timeMode == VideoTimeMode::Unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    _time += static_cast<double>(dt) * _speed;
    double length = clip->length();
    if (_time + kTolerance >= length) {
        if (isLooping) {
            // The overshoot carries into the next round: with length 2, time 2.5 becomes about
            // 0.5. The added tolerance makes 1.9999995 wrap as well, and the next line snaps that
            // tiny rest to 0.
            _time = std::fmod(_time + kTolerance, length);
            if (_time <= kTolerance) _time = 0;
        } else {
            _time = length;
            _playing = false;
        }
        // Raised after the time and playing state are settled, so a handler can call Play to
        // restart a stopped clip. It comes once per Update, even if the step spans several rounds.
        loopPointReached.Invoke(*this);
        // A handler may have changed the clip or the time.
        if (_clip.get() != clip) return;
    }
    Show(FrameAt(_time));
}

void VideoPlayer::Show(int frame) {
    VideoClip* clip = _clip.get();
    if (!clip || frame < 0 || frame == _frame || frame == _failedFrame) return;
    // Decode into a spare buffer so a broken frame leaves the last good one showing.
    if (!clip->DecodeFrame(frame, _spare)) {
        _failedFrame = frame; // reported once, not every frame
        return;
    }
    // Swapping hands the old buffer to the next decode, which can reuse its memory.
    std::swap(_pixels, _spare);
    _failedFrame = -1;
    _frame = frame;
    WriteTarget();
}

void VideoPlayer::WriteTarget() {
    RenderTexture* target = _target.get();
    VideoClip* clip = _clip.get();
    if (!target || !clip || _pixels.empty()) return;
    int sw = clip->width(), sh = clip->height();
    int tw = target->width(), th = target->height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    // Textures keep their rows bottom up; frames come top row first.
    std::vector<Color32> out(static_cast<size_t>(tw) * static_cast<size_t>(th));
    for (int y = 0; y < th; ++y) {
        // Integer scaling picks the source row, then flips it: with 4 source rows and 2 target
        // rows, y = 0 takes row 3 and y = 1 takes row 1.
        int sy = sh - 1 - std::min(sh - 1, y * sh / th);
        for (int x = 0; x < tw; ++x) {
            int sx = std::min(sw - 1, x * sw / tw);
            out[static_cast<size_t>(y) * tw + x] = _pixels[static_cast<size_t>(sy) * sw + sx];
        }
    }
    target->SetPixels(std::move(out));
    target->MarkContentChanged();
}

} // namespace engine
