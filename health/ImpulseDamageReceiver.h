#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "foundation/Korvane.h"

namespace engine {
class FeedbackPlayer;
}

namespace Korvane {

class Health;

// Turns hard impacts on its object into damage (above a minimum impulse) and plays a
// hit feedback scaled by the impulse.
class ImpulseDamageReceiver : public Component {
public:
    Ref<Health> _helath;
    float _minImpulse = 100;
    float _damageScaler = 0.1f;
    float impactPlayerMult = 0;
    Ref<FeedbackPlayer> _onHitPlayer;

    static constexpr float kMaxFeedbackIntensity = 1.5f;

    void Awake() override { _t = Ref<Transform>(&transform()); }
    void OnCollisionEnter(const Collision& collision) override;

private:
    Ref<Transform> _t;
};

} // namespace Korvane
