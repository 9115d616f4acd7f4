/*
 * Initialises the feedback in Awake, then has Start launch a routine that plays it two frames
 * later.
 */
#include "health/PlayOnStart.h"

#include "engine/feedback/FeedbackPlayer.h"

namespace Korvane {

void PlayOnStart::Awake() {
    if (_player) _player->Initialize();
}

void PlayOnStart::Start() {
    StartRoutine(PlayLater());
}

Routine PlayOnStart::PlayLater() {
    co_await Frames(2);
    if (_player) _player->Play();
}

} // namespace Korvane
