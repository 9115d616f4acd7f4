#pragma once

#include "actors/mech/MechSpider.h"
#include "engine/async/Behaviour.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace engine {
class ChainIK;
class FeedbackPlayer;
class ParticleSystem;
} // namespace engine

// One procedural leg of a mech body: a chain IK whose goal is the foot. The foot stays
// planted while the body moves; once the body has carried the rest position too far from
// the foot, the leg steps to where the rest position will be (a little ahead, by the
// body's velocity), never while its paired leg steps, and ends every step with a stomp.
class MechSpiderLeg : public engine::Behaviour {
public:
    engine::Ref<MechSpider> mechSpider;
    engine::Ref<MechSpiderLeg> unSync;
    engine::Vector3 offset;
    float minDelay = 0.2f;
    float maxOffset = 1;
    float stepSpeed = 5;
    float footHeight = 0.15f;
    float velocityPrediction = 0.2f;
    float raycastFocus = 0.1f;
    engine::AnimationCurve yOffset;
    engine::Ref<engine::Transform> foot;
    engine::Vector3 footUpAxis;
    float footRotationSpeed = 10;
    engine::Ref<engine::ParticleSystem> sand;
    engine::Ref<engine::FeedbackPlayer> _stepPlayer;
    int _stepDamage = 0;
    int _hitLayers = 0;
    engine::Ref<engine::Transform> _defaultPositionT;
    engine::Ref<engine::ChainIK> ik;

    float stepProgress = 1;
    float lastStepTime = 0;
    engine::Vector3 defaultPosition;
    engine::RaycastHit hit;
    engine::Quaternion lastFootLocalRotation;
    engine::Vector3 smoothHitNormal = engine::Vector3::up;
    engine::Vector3 _lastStepPosition;
    engine::Vector3 stepTarget;

    // The solver's goal.
    engine::Vector3 position() const;
    void SetPosition(const engine::Vector3& value);
    bool IsStepping() const { return stepProgress < 2; }

    // Raised with the target of every stomp.
    engine::Event<engine::Vector3> onStomp;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool GetStepTarget(float focus, float reach, engine::Vector3& target);

private:
    engine::Task<> Initialize();
    engine::Routine Step(engine::Vector3 from, engine::Vector3 to);
    void UpdatePosition();
    void AlignFoot();
    void Stomp(const engine::Vector3& target);
    engine::Transform* Body() const;
    float Scale() const;

    engine::RoutineHandle _step;
    engine::Connection _alignment;
    bool _hasDefault = false;
    int _life = 0;
};
