#pragma once

#include "engine/core/Component.h"
#include "engine/core/Spline.h"
#include "engine/core/Vector.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/render/ParticleSystem.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A rail placed in the level: a spline the character catches while in the air and slides
// along. The collider that the character's rail probe finds sits on the same object.
class Rail : public Component {
public:
    // The rail's spline, open or closed, in the container's local space.
    Ref<engine::SplineContainer> SplineContainer;
    // Advance along the rail per physics step, before the facing factor.
    float Speed = 2;
    // Gain that pulls the rider onto the hanging point.
    float LinkCorrectionSpeed = 5;
    // Sparks at the link point while ridden, and the feedback of catching the rail.
    Ref<ParticleSystem> _connectionParticle;
    Ref<FeedbackPlayer> _connectingPlayer;

    // Show the sparks and play the feedback; hide and stop them; place the sparks.
    void EnableParticles();
    void DisableParticles();
    void SetParticlesPosition(const Vector3& position);
};

} // namespace Korvane
