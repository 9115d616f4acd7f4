/*
 * Assembles a four-legged walking mech from boxes and empty objects. BuildMech creates an inactive
 * root, hangs four legs on an unscaled frame at the body's height, links them in pairs, and adds
 * an agent and a walker with its target points. Leg makes a chain of hip, knee and foot with boxes
 * between them, then gives it inverse kinematics, a sand spray and stomp settings. The root is
 * activated last, so the components wake with references to finished parts.
 */
#include "content/Mech.h"

#include "actors/bots/WalkingBehaviour.h"
#include "actors/mech/MechSpider.h"
#include "actors/mech/MechSpiderLeg.h"
#include "content/Bots.h"
#include "content/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/ik/ChainIK.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

#include <string>

namespace content {

using namespace engine;

namespace {

// Height of the body's centre above the root. The hips start at this height too, as the frame
// shares it.
constexpr float kBodyHeight = 1.3f;

// A thin box from `from` to `to`, carried by `bone`.
void Segment(Transform& bone, const Vector3& from, const Vector3& to, const MaterialPtr& material) {
    GameObject& piece = CreatePrimitive(PrimitiveType::Cube, "Segment", &bone, material);
    Vector3 along = to - from;
    // Set in world space after parenting, so the box lies between the two points wherever the bone
    // is.
    piece.transform().SetPosition((from + to) * 0.5f);
    piece.transform().SetRotation(Quaternion::LookRotation(along.Normalized()));
    // LookRotation points the box's z axis along the segment, so the length goes into z. The bone
    // must be unscaled, and the two points must differ or there is no direction to look along.
    piece.transform().SetLocalScale(Vector3(0.14f, 0.14f, along.Magnitude()));
}

MechSpiderLeg& Leg(MechSpider& spider, Transform& body, const char* name, const Vector3& side,
                   const MaterialPtr& material) {
    // The joints lie along side at growing distances. For the front left leg, with the body at
    // (-14, 1.3, 46) and side (-0.7, 0, 0.7), the hip is at (-14.315, 1.3, 46.315), the knee at
    // (-14.77, 1.8, 46.77) and the foot at (-15.12, 0.15, 47.12).
    const Vector3 centre = body.position();
    const Vector3 hipAt = centre + side * 0.45f;
    const Vector3 kneeAt = centre + side * 1.1f + Vector3(0, 0.5f, 0);
    Vector3 footAt = centre + side * 1.6f;
    // A world height, not one relative to the body: it fits because the loop's points are at y 0.
    footAt.y = 0.15f;

    GameObject& hip = GameObject::Create(name, &body);
    hip.transform().SetPosition(hipAt);
    // Each joint is a child of the one before and carries the box that leads to the next, so
    // bending the chain moves the boxes along.
    GameObject& knee = GameObject::Create("Knee", &hip.transform());
    knee.transform().SetPosition(kneeAt);
    GameObject& foot = GameObject::Create("Foot", &knee.transform());
    foot.transform().SetPosition(footAt);
    Segment(hip.transform(), hipAt, kneeAt, material);
    Segment(knee.transform(), kneeAt, footAt, material);

    auto& chain = hip.AddComponent<ChainIK>();
    chain.SetBones({&hip.transform(), &knee.transform(), &foot.transform()});

    GameObject& sand = GameObject::Create("Sand", &spider.transform());
    auto& spray = sand.AddComponent<ParticleSystem>();
    spray.main.startLifetime = 0.6f;
    spray.main.startSpeed = 2.5f;
    spray.main.startSize = 0.12f;
    spray.main.gravityModifier = 1;
    spray.main.startColor = Color(0.76f, 0.66f, 0.45f, 1);
    // Not looping, not playing on awake and with no emission over time, the spray gives nothing by
    // itself; the leg gets a reference to it. World space keeps thrown sand where it fell while
    // the mech walks on.
    spray.main.loop = false;
    spray.main.playOnAwake = false;
    spray.main.simulationSpace = ParticleSimulationSpace::World;
    spray.emission.rateOverTime = 0;
    spray.shape.radius = 0.2f;
    spray.shape.angle = 50;
    // Turned so that its forward axis points up. The second argument replaces the usual up vector,
    // which would be parallel to that direction and leave the roll undefined.
    spray.transform().SetRotation(Quaternion::LookRotation(Vector3::up, Vector3::forward));

    auto& leg = hip.AddComponent<MechSpiderLeg>();
    leg.mechSpider = Ref<MechSpider>(&spider);
    leg.maxOffset = 0.9f;
    // The lift during a step: nothing at the start, 0.35 halfway, nothing at the end, so the foot
    // swings in an arc.
    leg.yOffset = AnimationCurve({Keyframe(0, 0), Keyframe(0.5f, 0.35f), Keyframe(1, 0)});
    leg.sand = Ref<ParticleSystem>(&spray);
    leg._stepDamage = MechLayout::kStompDamage;
    // The layers' bits joined into one mask: the player, props, bots and the bots' bones.
    leg._hitLayers = LayerMask::Layer(kPlayerLayer).value | LayerMask::Layer(kPropLayer).value |
                     LayerMask::Layer(kBotBoneLayer).value | LayerMask::Layer(kBotLayer).value;
    return leg;
}

} // namespace

void BuildMech() {
    GameObject& root = GameObject::Create("MechSpider");
    root.SetActive(false);
    root.transform().SetPosition(MechLayout::kLoop[0]);

    MaterialPtr hull = Material::Create(ShaderKind::Lit, Color(0.32f, 0.34f, 0.38f, 1));
    MaterialPtr limbs = Material::Create(ShaderKind::Lit, Color(0.75f, 0.45f, 0.12f, 1));
    GameObject& body = CreatePrimitive(PrimitiveType::Cube, "Body", &root.transform(), hull);
    body.transform().SetPosition(MechLayout::kLoop[0] + Vector3(0, kBodyHeight, 0));
    body.transform().SetLocalScale(Vector3(0.9f, 0.4f, 1.2f));
    // The legs hang from a carrier at the body's place, so the body's scale is not theirs.
    GameObject& frame = GameObject::Create("Frame", &root.transform());
    // World position of the body, copied while both hang under the same root. The legs are built
    // from this point.
    frame.transform().SetPosition(body.transform().position());

    auto& spider = root.AddComponent<MechSpider>();
    spider.raycastHeight = 2;
    spider.raycastDistance = 1.5f;
    spider.raycastLayers = BotGroundLayers().value;
    spider.body = Ref<Transform>(&frame.transform());

    Transform& carrier = frame.transform();
    // In these vectors negative x is left and positive z is front.
    MechSpiderLeg& frontLeft = Leg(spider, carrier, "LegFrontLeft", Vector3(-0.7f, 0, 0.7f), limbs);
    MechSpiderLeg& frontRight = Leg(spider, carrier, "LegFrontRight", Vector3(0.7f, 0, 0.7f), limbs);
    MechSpiderLeg& backLeft = Leg(spider, carrier, "LegBackLeft", Vector3(-0.7f, 0, -0.7f), limbs);
    MechSpiderLeg& backRight = Leg(spider, carrier, "LegBackRight", Vector3(0.7f, 0, -0.7f), limbs);
    // Diagonal pairs step in turn with the other side's leg: the body always has a foot
    // down on each side.
    frontLeft.unSync = Ref<MechSpiderLeg>(&frontRight);
    // The links run both ways within the front pair and within the back pair; nothing here ties
    // front to back.
    frontRight.unSync = Ref<MechSpiderLeg>(&frontLeft);
    backLeft.unSync = Ref<MechSpiderLeg>(&backRight);
    backRight.unSync = Ref<MechSpiderLeg>(&backLeft);

    root.AddComponent<NavAgent>().angularSpeed = 90;
    auto& walker = root.AddComponent<WalkingBehaviour>();
    walker._walkSpeed = 1.2f;
    walker._maxSpeed = 2;
    for (size_t i = 0; i < MechLayout::kLoop.size(); ++i) {
        // The points are created without a parent. Under the mech they would move along with it
        // and could not be reached. The first is also where the mech starts.
        GameObject& point = GameObject::Create("MechPoint" + std::to_string(i));
        point.transform().SetPosition(MechLayout::kLoop[i]);
        walker._possibleTargets.emplace_back(&point.transform());
    }
    root.SetActive(true);
}

} // namespace content
