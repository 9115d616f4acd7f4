#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class Health;

// Plays its feedback when the body is resurrected, while it is enabled.
class PlayOnResurrect : public Component {
public:
    Ref<Health> _health;
    Ref<FeedbackPlayer> _player;

    void OnEnable() override;
    void OnDisable() override { _subscription.Reset(); }

private:
    void Play();

    Subscription _subscription;
};

} // namespace Korvane
