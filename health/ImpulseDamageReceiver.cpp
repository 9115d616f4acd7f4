/*
 * Measures each collision's impulse once and uses it twice, for damage through Health and for the
 * strength of the hit feedback, each with its own threshold.
 */
#include "health/ImpulseDamageReceiver.h"

#include "engine/core/Mathf.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collision.h"
#include "health/Health.h"

#include <algorithm>

namespace Korvane {

void ImpulseDamageReceiver::OnCollisionEnter(const Collision& collision) {
    const float impulse = collision.impulse.Magnitude();
    // With the default fields, an impulse of 255 gives 25.5, truncated to 25 damage.
    if (impulse > _minImpulse && _helath) _helath->ApplyDamage(TruncToInt(impulse * _damageScaler));
    // The feedback answers every knock, also one too soft to hurt.
    const float intensity = impulse * impactPlayerMult;
    if (intensity > 0.05f && _onHitPlayer) {
        const Vector3 at = _t ? _t->position() : transform().position();
        _onHitPlayer->Play(at, std::min(intensity, kMaxFeedbackIntensity));
    }
}

} // namespace Korvane
