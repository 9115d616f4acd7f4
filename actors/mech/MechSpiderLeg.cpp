/*
 * Moves the goal of a chain IK so that a foot holds its place on the ground and steps once the
 * body has left it behind. Enabling records the rest position in body space, and a delayed start
 * then plants the foot. From there Update keeps the goal on the ground and starts the Step routine
 * when a new target is far enough away. stepProgress is the signal shared by the routine, Update
 * and the paired leg: below 2, the leg counts as stepping. A solver callback turns the foot to the
 * ground normal kept in hit.
 */
#include "actors/mech/MechSpiderLeg.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/ik/ChainIK.h"
#include "engine/render/ParticleSystem.h"
#include "health/ExplosionService.h"

using namespace engine;

namespace {
constexpr float kStompRadius = 0.7f;
constexpr float kStompImpulse = 20;
constexpr int kSandParticles = 20;
constexpr int kSettleMilliseconds = 300;
} // namespace

// Falls back to the spider's own transform when no body is assigned, so the result is null only
// without a spider.
Transform* MechSpiderLeg::Body() const {
    MechSpider* spider = mechSpider.get();
    if (!spider) return nullptr;
    Transform* body = spider->body.get();
    return body ? body : &spider->transform();
}

float MechSpiderLeg::Scale() const {
    MechSpider* spider = mechSpider.get();
    return spider ? spider->scale : 1.0f;
}

Vector3 MechSpiderLeg::position() const {
    ChainIK* solver = ik.get();
    return solver ? solver->position : transform().position();
}

void MechSpiderLeg::SetPosition(const Vector3& value) {
    if (ChainIK* solver = ik.get()) solver->position = value;
}

void MechSpiderLeg::Awake() {
    ik = Ref<ChainIK>(GetComponent<ChainIK>());
    if (!ik) Log::Warning(gameObject().name() + ": a mech leg without a chain IK stands still");
}

void MechSpiderLeg::OnEnable() {
    // Changes on each enable and disable, so an Initialize still waiting from an earlier life sees
    // another number and gives up.
    ++_life;
    // The rest position is where the leg's anchor (or, without one, its foot) stands
    // relative to the body the first time the leg comes on; the body carries it from then on.
    Transform* body = Body();
    ChainIK* solver = ik.get();
    if (!_hasDefault && body) {
        Vector3 anchor = transform().position();
        if (Transform* t = _defaultPositionT.get())
            anchor = t->position();
        else if (solver && !solver->points().empty() && solver->points().back().transform)
            anchor = solver->points().back().transform->position();
        // The offset turns with the body and grows with the scale: (0, 0, 1) at scale 2 lies 2
        // units along the body's own z axis.
        Vector3 rest = anchor + body->rotation() * (offset * Scale());
        defaultPosition = body->InverseTransformPoint(rest);
        _hasDefault = true;
    }
    // Until the leg settles, its planted foot is where the chain's end stands (not the
    // world origin, which would drag every foot under the body for the first frames).
    if (solver && !solver->points().empty() && solver->points().back().transform)
        _lastStepPosition = solver->points().back().transform->position();
    Initialize().Forget(this);
}

void MechSpiderLeg::OnDisable() {
    ++_life;
    // Initialize adds the callback anew on each enable. Without this removal AlignFoot would run
    // one more time per solve after every cycle.
    if (_alignment && ik) ik->onPostUpdate().Remove(_alignment);
    _alignment = {};
}

Task<> MechSpiderLeg::Initialize() {
    const int life = _life;
    if (Transform* f = foot.get()) {
        // A zero axis counts as unset: take the foot's local direction that points to world up in
        // its present pose. Later enables keep it.
        if (footUpAxis.SqrMagnitude() < 1e-12f) footUpAxis = Quaternion::Inverse(f->rotation()) * Vector3::up;
        lastFootLocalRotation = f->localRotation();
        if (ChainIK* solver = ik.get())
            _alignment = solver->onPostUpdate().Add(this, [this] { AlignFoot(); });
    }
    co_await Delay(kSettleMilliseconds);
    if (life != _life || !ik || ik->points().empty()) co_return;
    hit = RaycastHit{};
    stepProgress = 1;
    Transform* end = ik->points().back().transform.get();
    Vector3 at = end ? end->position() : position();
    SetPosition(at);
    _lastStepPosition = at;
    hit.point = at;
    StopRoutine(_step);
    // Start and end are equal, so this step lands at once and then brings stepProgress to 2.
    // Without it the value would stay at 1, IsStepping would remain true and Update would never
    // start a step.
    _step = StartRoutine(Step(at, at));
}

void MechSpiderLeg::Update() {
    if (!ik || !mechSpider) return;
    UpdatePosition();
    if (IsStepping()) return;
    // Counted from the landing. With minDelay 0.2 this leg rests 0.2 s, while its pair is held
    // back for only the first 0.1 s.
    if (Time::time() - lastStepTime < minDelay) return;
    if (MechSpiderLeg* pair = unSync.get(); pair && pair->IsStepping()) return;
    const float reach = mechSpider->raycastDistance * Scale();
    Vector3 target;
    // If the first ray misses, a second one leans the other way and reaches three times as far
    // below the rest position. If both miss, the foot stays planted.
    if (!GetStepTarget(raycastFocus, reach, target) && !GetStepTarget(-raycastFocus, 3 * reach, target))
        return;
    // With maxOffset and scale at 1 the limit lies between 0.9 and 1.2. It is drawn afresh on each
    // check, so legs with equal settings need not step together.
    if (Vector3::Distance(position(), target) < maxOffset * Scale() * Random::Range(0.9f, 1.2f)) return;
    StopRoutine(_step);
    _step = StartRoutine(Step(position(), target));
}

void MechSpiderLeg::UpdatePosition() {
    Transform* body = Body();
    if (!body) return;
    const float height = mechSpider->raycastHeight * Scale();
    const Vector3 up = body->up();
    RaycastHit ground;
    // The ray starts above the last foot position: at scale 1, height 10 and distance 5 search
    // from 10 units above to 5 below. A miss leaves both the goal and hit unchanged.
    if (Physics::Raycast(_lastStepPosition + up * height, -up, ground,
                         height + mechSpider->raycastDistance * Scale(), mechSpider->raycastLayers)) {
        hit = ground;
        SetPosition(ground.point + ground.normal * (footHeight * Scale()));
    }
}

bool MechSpiderLeg::GetStepTarget(float focus, float reach, Vector3& target) {
    Transform* body = Body();
    if (!body) return false;
    // Aims ahead of the moving body: 5 units per second with a prediction of 0.2 puts the target 1
    // unit further on.
    stepTarget = body->TransformPoint(defaultPosition) + mechSpider->velocity() * velocityPrediction;
    const Vector3 up = body->up();
    Vector3 axis = Vector3::Cross(up, body->position() - position());
    // A positive focus leans the ray's start towards the body, a negative one away from it. With
    // the foot straight above or below the body there is no axis to turn about, so the ray follows
    // the body's up.
    Vector3 direction =
        axis.SqrMagnitude() > 1e-12f ? Quaternion::AngleAxis(focus, axis.Normalized()) * up : up;
    const float height = mechSpider->raycastHeight * Scale();
    RaycastHit ground;
    if (!Physics::Raycast(stepTarget + direction * height, -direction, ground, height + reach,
                          mechSpider->raycastLayers))
        return false;
    hit = ground;
    target = ground.point + ground.normal * (footHeight * Scale());
    return true;
}

Routine MechSpiderLeg::Step(Vector3 from, Vector3 to) {
    stepProgress = 0;
    // A step to where the foot already stands has nothing to travel: it lands at once.
    if (Vector3::Distance(from, to) > 1e-5f) {
        while (stepProgress < 1) {
            // A step's duration depends on stepSpeed and not on distance: at 5 it takes about 0.2
            // s.
            stepProgress += Time::deltaTime() * stepSpeed;
            float t = Mathf::Clamp01(stepProgress);
            Transform* body = Body();
            Vector3 up = body ? body->up() : Vector3::up;
            Vector3 at = Vector3::Lerp(from, to, t) + up * (yOffset.Evaluate(stepProgress) * Scale());
            SetPosition(at);
            _lastStepPosition = at;
            // Leaves before the wait, so the landing and stomp happen in the frame that completes
            // the step.
            if (stepProgress >= 1) break;
            co_await NextFrame{};
        }
    }
    stepProgress = 1;
    SetPosition(to);
    _lastStepPosition = to;
    Stomp(to);
    lastStepTime = Time::time();
    // Progress stays at 1 during this pause, so the landed leg still counts as stepping and its
    // pair must wait.
    co_await Seconds(minDelay * 0.5f);
    stepProgress = 2;
}

void MechSpiderLeg::Stomp(const Vector3& target) {
    if (FeedbackPlayer* player = _stepPlayer.get()) player->Play(target, 1);
    Korvane::ExplosionService::ExplodeInPostiton(target, kStompRadius, _hitLayers, kStompImpulse,
                                                 _stepDamage);
    if (ParticleSystem* spray = sand.get()) {
        Transform* body = Body();
        Vector3 up = body ? body->up() : Vector3::up;
        // Takes off the footHeight that was added to the goal, which brings the spray down to the
        // ground.
        spray->transform().SetPosition(position() - up * (footHeight * Scale()));
        spray->Emit(kSandParticles);
    }
    onStomp.Invoke(target);
}

void MechSpiderLeg::AlignFoot() {
    Transform* f = foot.get();
    if (!f) return;
    // Start from the captured rotation each time, or the correction would pile up on the previous
    // one.
    f->SetLocalRotation(lastFootLocalRotation);
    // No ground found yet (the hit is cleared when the leg settles): leave the foot as animated.
    if (hit.normal.SqrMagnitude() < 1e-12f) return;
    // At 0.02 s a frame and speed 10, the normal moves a fifth of the way to the new one.
    smoothHitNormal = Vector3::Slerp(smoothHitNormal, hit.normal, Time::deltaTime() * footRotationSpeed);
    Vector3 up = f->rotation() * footUpAxis;
    f->SetRotation(Quaternion::FromToRotation(up, smoothHitNormal) * f->rotation());
}
