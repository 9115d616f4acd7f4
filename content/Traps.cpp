/*
 * Builds the trap course under one root object and registers the black hole as a template to be
 * spawned later. Most working parts follow one pattern: the object is made inactive, its
 * components are added and wired, and only then is it switched on, so that they start with their
 * fields filled. Visible shapes are mostly bare, while separate trigger boxes do the work. Two
 * pads send a signal onward: one makes the launcher take a hole from the pool, the other moves the
 * lift's joint target. RegisterTraps has to run before the first pad is stepped on, or no hole
 * appears.
 */
#include "content/Traps.h"

#include "content/Bots.h"
#include "content/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/traps/BlackHole.h"
#include "world/traps/BodyDrives.h"
#include "world/traps/SignalMovers.h"
#include "world/traps/SpringConnector.h"
#include "world/traps/Trampoline.h"
#include "world/traps/TrapBulava.h"
#include "world/traps/TrapParts.h"
#include "world/traps/TrapSaw.h"
#include "world/triggers/TriggerActivatable.h"

#include <string_view>

namespace content {

using namespace engine;
using namespace Korvane;
using T = TrapsLayout;

namespace {

// Each instance creates its own eight materials, so BuildTraps makes one set and passes it by
// reference to the builders.
struct Colours {
    MaterialPtr walkway = Material::Create(ShaderKind::Lit, Color(0.45f, 0.4f, 0.35f, 1));
    MaterialPtr steel = Material::Create(ShaderKind::Lit, Color(0.7f, 0.72f, 0.75f, 1));
    MaterialPtr dark = Material::Create(ShaderKind::Lit, Color(0.2f, 0.2f, 0.22f, 1));
    MaterialPtr warning = Material::Create(ShaderKind::Lit, Color(0.9f, 0.55f, 0.1f, 1));
    MaterialPtr pad = Material::Create(ShaderKind::Lit, Color(0.2f, 0.75f, 0.35f, 1));
    MaterialPtr fan = Material::Create(ShaderKind::Lit, Color(0.3f, 0.55f, 0.9f, 1));
    MaterialPtr hole = Material::Create(ShaderKind::Unlit, Color(0.12f, 0.02f, 0.2f, 1));
    MaterialPtr lift = Material::Create(ShaderKind::Lit, Color(0.6f, 0.5f, 0.2f, 1));
};

// `at` is a world position even though the part has a parent, while `size` is a local scale. A
// caller that wants a place in the parent's axes sets the local position afterwards, as the mace
// does.
GameObject& Part(Transform& parent, PrimitiveType type, std::string_view name, const Vector3& at,
                 const Vector3& size, const MaterialPtr& material, bool solid) {
    GameObject& part = CreatePrimitive(type, name, &parent, material);
    part.transform().SetPosition(at);
    part.transform().SetLocalScale(size);
    if (solid) part.AddComponent<BoxCollider>();
    return part;
}

// A trigger box; its components are added while it is inactive.
GameObject& Volume(Transform& parent, std::string_view name, const Vector3& centre, const Vector3& size) {
    // Comes back inactive: the caller adds its components and must then call SetActive(true), or
    // the volume does nothing. The size goes on the box and not on the transform, so the object
    // itself keeps its scale.
    GameObject& object = GameObject::Create(name, &parent);
    object.SetActive(false);
    object.SetLayer(kTriggerLayer);
    object.transform().SetPosition(centre);
    auto& box = object.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(true);
    return object;
}

// Spawns the black hole from the pool when its pad is stepped on; one at a time.
class BlackHoleLauncher : public Component {
public:
    // Must refer to an object that implements IActivatable, and must be set before the launcher is
    // enabled.
    Ref<Object> Trigger;
    Vector3 _spawnAt;

    void OnEnable() override {
        // With no trigger, or one of another type, the launcher stays unsubscribed and stepping on
        // the pad has no effect.
        auto* pad = dynamic_cast<IActivatable*>(Trigger.get());
        if (!pad) return;
        _onActivate =
            Subscription(pad->OnActivate(), pad->OnActivate().Add(this, [this] { Launch(); }), Trigger.get());
    }
    // Drops the listener, which captures `this`, so a disabled launcher is not called; the next
    // enable subscribes afresh and not a second time.
    void OnDisable() override { _onActivate.Reset(); }
    void Launch() {
        // Steps are ignored while the last hole is still active in the scene. Once it has been
        // switched off, the next step launches another.
        if (_spawned && _spawned->activeInHierarchy()) return;
        const Template* hole = Template::Find(kBlackHoleTemplate);
        if (!hole) return;
        _spawned = Ref<GameObject>(&Pool::Spawn(*hole, _spawnAt, Quaternion::identity));
    }

private:
    Subscription _onActivate;
    // The last hole launched, kept for the one-at-a-time test.
    Ref<GameObject> _spawned;
};

void BuildBlackHole(GameObject& root) {
    Colours colours;
    root.AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Sphere), colours.hole);
    root.transform().SetLocalScale(Vector3(0.8f, 0.8f, 0.8f));
    auto& hole = root.AddComponent<BlackHole>();
    hole._radius = 6;
    // Props, bots and bot bones are affected; the player's layer is not in the mask.
    hole._layerMask = LayerMask::Of({kPropLayer, kBotLayer, kBotBoneLayer}).value;
    // The sign is opposite to that of the explosion's impulse: bodies are drawn in while the hole
    // lives and thrown out when it bursts.
    hole._impulse = -0.6f;
    hole._explosionImpulse = 12;
    hole._damage = 0;
    hole._explosionDamage = 40;
    hole._lifeTimeMax = 3;
}

void BuildWalkway(Transform& root, const Colours& colours) {
    // From z = -8 to z = 4 the length is 12 and the centre is at z = -2. The slab is 0.04 thick
    // and centred at 0.02, so it rests on the ground.
    const float length = T::kWalkwayEndZ - T::kWalkwayStartZ;
    Part(root, PrimitiveType::Cube, "TrapWalkway",
         Vector3(T::kWalkwayX, 0.02f, (T::kWalkwayStartZ + T::kWalkwayEndZ) / 2), Vector3(3, 0.04f, length),
         colours.walkway, false);

    // The saw slides across the walkway on its rail and spins.
    Part(root, PrimitiveType::Cube, "SawRail", Vector3(T::kSaw.x, 0.06f, T::kSaw.z),
         Vector3(2 * T::kSawTravel + 0.6f, 0.08f, 0.2f), colours.dark, false);
    // A fixed parent at the middle of the travel, so the slide's edges are offsets from it: with
    // the track at x = -25 and a travel of 1.2, the saw runs from -26.2 to -23.8, within the
    // walkway's 3 m width.
    GameObject& rail = GameObject::Create("SawTrack", &root);
    rail.transform().SetPosition(Vector3(T::kSaw.x, 0, T::kSaw.z));
    GameObject& saw = GameObject::Create("Saw", &rail.transform());
    saw.SetActive(false);
    saw.SetLayer(kTriggerLayer);
    saw.transform().SetLocalPosition(Vector3(0, T::kSaw.y, 0));
    auto& blade = saw.AddComponent<BoxCollider>();
    // Thin along x and 1 by 1 in the other two axes, to match the disc once it is tipped on its
    // side below.
    blade.SetSize(Vector3(0.3f, 1, 1));
    blade.SetTrigger(true);
    saw.AddComponent<TrapSaw>()._damage = T::kSawDamage;
    auto& slide = saw.AddComponent<TrapMovingPart>();
    slide.xNegativeEdge = -T::kSawTravel;
    slide.xPositiveEdge = T::kSawTravel;
    GameObject& disc = Part(saw.transform(), PrimitiveType::Cylinder, "SawBlade", saw.transform().position(),
                            Vector3(1, 0.05f, 1), colours.steel, false);
    // A cylinder stands along y; the quarter turn about z lays its axis along x, the direction of
    // the slide.
    disc.transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Only the disc goes under the spinner, so the trigger box on the saw does not turn with it.
    // The spinner starts at the saw's own pose, so the change of parent leaves the disc in place.
    GameObject& spinner = GameObject::Create("SawSpin", &saw.transform());
    disc.transform().SetParent(&spinner.transform());
    auto& spin = spinner.AddComponent<TrapRotatingPart>();
    spin.isLocal = true;
    spin._rotationSpeed = 720;
    saw.SetActive(true);

    // The mace: a post with a stick swinging across the walkway, a blade at its end.
    Part(root, PrimitiveType::Cube, "MacePostWest",
         Vector3(T::kMacePivot.x - 1.8f, T::kMacePivot.y / 2, T::kMacePivot.z),
         Vector3(0.3f, T::kMacePivot.y, 0.3f), colours.dark, true)
        .SetStatic(true);
    // The posts stand 1.8 either side of the pivot and are 0.3 thick, leaving a 3.3 m gap over the
    // 3 m walkway. The beam's 3.9 is 2 * 1.8 + 0.3, from outer face to outer face.
    Part(root, PrimitiveType::Cube, "MacePostEast",
         Vector3(T::kMacePivot.x + 1.8f, T::kMacePivot.y / 2, T::kMacePivot.z),
         Vector3(0.3f, T::kMacePivot.y, 0.3f), colours.dark, true)
        .SetStatic(true);
    Part(root, PrimitiveType::Cube, "MaceBeam", T::kMacePivot + Vector3(0, 0.15f, 0),
         Vector3(3.9f, 0.3f, 0.3f), colours.dark, false);
    GameObject& mace = GameObject::Create("Mace", &root);
    mace.SetActive(false);
    mace.transform().SetPosition(T::kMacePivot);
    // Its forward axis is the swing's: across the walkway.
    mace.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The stick is a child of its own so that it can swing while the mace object keeps the fixed
    // axis. The rod and the head lie along the stick's z, starting from the pivot.
    GameObject& stick = GameObject::Create("MaceStick", &mace.transform());
    Part(stick.transform(), PrimitiveType::Cube, "MaceRod", Vector3::zero, Vector3(0.12f, 0.12f, 2.2f),
         colours.steel, false)
        .transform()
        .SetLocalPosition(Vector3(0, 0, 1.1f));
    GameObject& head = GameObject::Create("MaceHead", &stick.transform());
    head.SetLayer(kTriggerLayer);
    // The rod ends at 2.2 and the ball begins at 2.4 - 0.35 = 2.05, so they join. Hanging straight
    // down from 3.2, the ball's centre is 0.8 above the ground and its lowest point 0.45.
    head.transform().SetLocalPosition(Vector3(0, 0, 2.4f));
    Part(head.transform(), PrimitiveType::Sphere, "MaceBall", Vector3::zero, Vector3(0.7f, 0.7f, 0.7f),
         colours.warning, false)
        .transform()
        .SetLocalPosition(Vector3::zero);
    auto& headBox = head.AddComponent<BoxCollider>();
    headBox.SetSize(Vector3(0.8f, 0.8f, 0.8f));
    headBox.SetTrigger(true);
    auto& headSaw = head.AddComponent<TrapSaw>();
    headSaw._damage = T::kSawDamage;
    // The swing needs both the stick it turns and the blade at its end, so both are set before the
    // mace is switched on.
    auto& swing = mace.AddComponent<Building::TrapBulava>();
    swing._stick = Ref<Transform>(&stick.transform());
    swing._trapSaw = Ref<TrapSaw>(&headSaw);
    mace.SetActive(true);
}

void BuildBouncers(Transform& root, const Colours& colours) {
    Part(root, PrimitiveType::Cylinder, "TrampolinePad", T::kTrampoline + Vector3(0, 0.1f, 0),
         Vector3(2.4f, 0.1f, 2.4f), colours.pad, false);
    // Centred 0.4 up and 0.6 high, the trigger reaches from 0.1 to 0.7 above the ground.
    GameObject& pad =
        Volume(root, "Trampoline", T::kTrampoline + Vector3(0, 0.4f, 0), Vector3(2.4f, 0.6f, 2.4f));
    pad.AddComponent<Trampoline>()._minJumpVelocity = 9;
    pad.SetActive(true);

    Part(root, PrimitiveType::Cylinder, "FanBase", T::kFan + Vector3(0, 0.1f, 0), Vector3(2.2f, 0.1f, 2.2f),
         colours.fan, false);
    GameObject& blades = Part(root, PrimitiveType::Cube, "FanBlades", T::kFan + Vector3(0, 0.25f, 0),
                              Vector3(2, 0.04f, 0.25f), colours.steel, false);
    // The blades are for show and have no collider; the push comes from the volume below.
    blades.AddComponent<TrapRotatingPart>()._rotationSpeed = 540;
    // Centred at 2.5 with a height of 5, the column of air starts at the ground.
    GameObject& fan = Volume(root, "Fan", T::kFan + Vector3(0, 2.5f, 0), Vector3(2.2f, 5, 2.2f));
    fan.AddComponent<PhysichPushTrigger>()._force = Vector3(0, 14, 0);
    fan.SetActive(true);
}

void BuildBlackHolePad(Transform& root, const Colours& colours) {
    Part(root, PrimitiveType::Cylinder, "BlackHolePadTop", T::kBlackHolePad + Vector3(0, 0.05f, 0),
         Vector3(1.6f, 0.05f, 1.6f), colours.hole, false);
    GameObject& pad =
        Volume(root, "BlackHolePad", T::kBlackHolePad + Vector3(0, 0.75f, 0), Vector3(1.6f, 1.5f, 1.6f));
    auto& trigger = pad.AddComponent<TriggerActivatableSimple>();
    // Only the player sets it off; a bot or a prop on the pad does not launch a hole.
    trigger._triggerMask = LayerMask::Layer(kPlayerLayer);
    auto& launcher = pad.AddComponent<BlackHoleLauncher>();
    launcher.Trigger = Ref<Object>(&trigger);
    // The hole opens 6 m east of the pad, a distance equal to its own radius.
    launcher._spawnAt = T::kBlackHoleSpawn;
    pad.SetActive(true);
}

// A platform on a vertical joint drive; stepping on its pad raises it for a few seconds.
void BuildLift(Transform& root, const Colours& colours) {
    GameObject& lift =
        Part(root, PrimitiveType::Cube, "Lift", T::kLift, Vector3(2.5f, 0.3f, 2.5f), colours.lift, true);
    // Switched off until the body and the joint are fully set up, so the lift is not simulated
    // half configured.
    lift.SetActive(false);
    auto& body = lift.AddComponent<Rigidbody>();
    body.SetMass(60);
    body.SetFreezeRotation(true);
    auto& joint = lift.AddComponent<ConfigurableJoint>();
    // The platform may move only up and down, within a limit of kLiftRise, which is also the
    // height of the raised target below.
    joint.SetXMotion(ConfigurableJointMotion::Locked);
    joint.SetZMotion(ConfigurableJointMotion::Locked);
    joint.SetYMotion(ConfigurableJointMotion::Limited);
    joint.SetLinearLimit(T::kLiftRise);
    // Axes 0 to 2 are the linear ones set above; 3 to 5 are the rotations.
    for (int axis = 3; axis < 6; ++axis)
        joint.SetMotion(axis, ConfigurableJointMotion::Locked);
    joint.SetYDrive(JointDrive{12000, 2500, 30000});
    lift.SetActive(true);

    Part(root, PrimitiveType::Cube, "LiftPadTop", T::kLiftPad + Vector3(0, 0.03f, 0),
         Vector3(1.2f, 0.06f, 1.2f), colours.warning, false);
    // The pad stands apart from the lift: its west edge is at x = -24.6 and the platform's east
    // edge at -25.75, so the player has 1.15 m to cross after stepping on it.
    GameObject& pad = Volume(root, "LiftPad", T::kLiftPad + Vector3(0, 0.75f, 0), Vector3(1.2f, 1.5f, 1.2f));
    auto& trigger = pad.AddComponent<TriggerActivatableSimple>();
    trigger._triggerMask = LayerMask::Layer(kPlayerLayer);
    auto& drive = pad.AddComponent<SetJointTargetPosOnTrigger>();
    drive.Trigger = Ref<Object>(&trigger);
    drive._joint = Ref<ConfigurableJoint>(&joint);
    // Both positions are targets for the joint measured from its rest: 3 up when activated, and
    // back to zero afterwards.
    drive._activatedPosition = Vector3(0, T::kLiftRise, 0);
    drive._deactivatedPosition = Vector3::zero;
    drive._activationDelay = 4000;
    pad.SetActive(true);
}

} // namespace

void RegisterTraps() {
    Template::Register(kBlackHoleTemplate, BuildBlackHole);
}

void BuildTraps() {
    // One set of materials for all four builders.
    Colours colours;
    GameObject& root = GameObject::Create("Traps");
    BuildWalkway(root.transform(), colours);
    BuildBouncers(root.transform(), colours);
    BuildBlackHolePad(root.transform(), colours);
    BuildLift(root.transform(), colours);
}

} // namespace content
