/*
 * Ties the zone detector's two playzone events to one feedback while enabled: leaving plays it,
 * coming back resets it.
 */
#include "health/PlayOnEnterExitPlayzone.h"

#include "engine/feedback/FeedbackPlayer.h"
#include "world/zones/AvailableZoneDetector.h"

namespace Korvane {

void PlayOnEnterExitPlayzone::OnEnable() {
    AvailableZoneDetector* detector = _zoneDetector.get();
    // With no detector at enable nothing is subscribed, and one assigned later is picked up only
    // at the next enable.
    if (!detector) return;
    _onExit = Subscription(detector->OnExitPlayzone,
                           detector->OnExitPlayzone.Add(this,
                                                        [this] {
                                                            // The player is looked up at each event, so one
                                                            // assigned after enable still plays.
                                                            if (_player) _player->Play();
                                                        }),
                           detector);
    _onEnter = Subscription(detector->OnEnterPlayzone,
                            detector->OnEnterPlayzone.Add(this,
                                                          [this] {
                                                              if (_player) _player->Reset();
                                                          }),
                            detector);
}

void PlayOnEnterExitPlayzone::OnDisable() {
    _onExit.Reset();
    _onEnter.Reset();
}

} // namespace Korvane
