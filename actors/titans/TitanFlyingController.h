#pragma once

#include "actors/titans/TitanController.h"

namespace Korvane {

class AttackDamageSourceAbstract;

// A titan that flies: Jump held thrusts it upward (with its fly feedback and, where it has
// one, a damage source working around it) instead of the jump and the slam. It rests in the
// raised hover, and its exit button shows whenever the hover finds ground.
class TitanFlyingController : public TitanController {
public:
    Ref<FeedbackPlayer> _flyPlayer;
    Ref<AttackDamageSourceAbstract> _flyDamageSource;

    bool IsThrusting() const { return _hoverUpRoutine.running(); }

    void Activate() override;
    // Leaving while Jump is held ends the thrust and its damage as a release would.
    void Deactivate() override;
    void SetupDefaultState() override;
    void Jump(InputAction::CallbackContext& context) override;
    void JumpEnd();
    void HoverProcessing(float height, float spring, float damper, float rayOverLength) override;

protected:
    void BindInput(GameControls& controls) override;
    void UnbindInput(GameControls& controls) override;

private:
    Routine Thrust();
    void StopThrust();

    RoutineHandle _hoverUpRoutine;
    Connection _jumpCanceled;
};

} // namespace Korvane
