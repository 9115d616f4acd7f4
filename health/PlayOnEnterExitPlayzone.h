#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

class AvailableZoneDetector;

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

// Plays its feedback when the body leaves the legal play area and resets it when the
// body comes back, while it is enabled.
class PlayOnEnterExitPlayzone : public Component {
public:
    Ref<AvailableZoneDetector> _zoneDetector;
    Ref<FeedbackPlayer> _player;

    void OnEnable() override;
    void OnDisable() override;

private:
    Subscription _onExit;
    Subscription _onEnter;
};

} // namespace Korvane
