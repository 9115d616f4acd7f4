#pragma once

#include "health/RagdollController.h"

namespace Korvane::Bots {

class BotBehaviour;

// The bot's ragdoll: it tracks how far the hips moved over the last frame and hands that
// motion to every bone when the ragdoll starts, so a walking bot tumbles on, not from rest.
class BotRagdollController : public RagdollController {
public:
    Ref<Bots::BotBehaviour> BotBehaviour;
    Vector3 _prevGlobalPos = Vector3::zero;
    // Metres per frame, not per second: the displacement of the hips over the last frame.
    Vector3 _globalVelocity = Vector3::zero;

    void Awake() override;
    void Update() override;
    bool StartRagdoll() override;
    using RagdollController::StartRagdoll;
};

} // namespace Korvane::Bots
