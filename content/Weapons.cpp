/*
 * Builds the weapons, the marks their bullets leave and the practice range, all from primitives
 * and components. RegisterWeapons files the builders under template names; each one takes a root
 * object, hangs meshes on it, adds the weapon component and then links the effects to that
 * component by reference. The hitscan guns share ArmHitscan for their common fields and Impacts
 * for their bullet marks. Impacts looks its two templates up by name, so registration has to come
 * before a gun is built. WeaponLayers and HitscanLayers decide what the weapons can reach, and the
 * range puts its dummies and loose props on a layer inside both masks.
 */
#include "content/Weapons.h"

#include "character/player/CharacterController.h"
#include "content/Bots.h"
#include "content/GunParts.h"
#include "content/Humanoid.h"
#include "content/Layers.h"
#include "content/Props.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Decal.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "health/Health.h"
#include "health/RagdollController.h"
#include "health/RagdollPart.h"
#include "weapons/CharacterWeaponController.h"
#include "weapons/DecalCast.h"
#include "weapons/FastRay.h"
#include "weapons/GrabHand.h"
#include "weapons/HitscanShotgun.h"
#include "weapons/HitscanWeapon.h"
#include "weapons/LaserProjectileVFX.h"
#include "weapons/LaserShootVFX.h"
#include "weapons/TimeGun.h"
#include "weapons/TracerProjectile.h"
#include "weapons/TracerProjectileParticles.h"

#include <memory>
#include <string>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// Registration and the lookup in Impacts both go through these names, so the two cannot drift
// apart.
constexpr const char* kBulletHoleTemplate = "BulletHole";
constexpr const char* kBulletImpactTemplate = "BulletImpact";

// Every instance creates the whole set of materials, so a builder makes one at its start and
// passes it on by reference rather than making one per part.
struct GunColours {
    MaterialPtr dark = Material::Create(ShaderKind::Lit, Color(0.12f, 0.12f, 0.14f, 1));
    MaterialPtr steel = Material::Create(ShaderKind::Lit, Color(0.45f, 0.47f, 0.52f, 1));
    MaterialPtr wood = Material::Create(ShaderKind::Lit, Color(0.45f, 0.28f, 0.14f, 1));
    MaterialPtr olive = Material::Create(ShaderKind::Lit, Color(0.3f, 0.36f, 0.2f, 1));
    MaterialPtr glow = Material::Create(ShaderKind::Unlit, Color(0.35f, 0.8f, 1, 1));
    MaterialPtr skin = Material::Create(ShaderKind::Lit, Color(0.85f, 0.62f, 0.45f, 1));
    MaterialPtr flash = Material::Create(ShaderKind::Unlit, Color(1, 0.85f, 0.3f, 1));
};

// The fire sound: a short tone of the gun's own pitch, as the sequence's first sound.
FeedbackPlayer& FireSound(Transform& gun, const char* name, float seconds, float hertz) {
    FeedbackPlayer& player = FeedbackChild(gun, name);
    auto& sound = player.Add<FeedbackSound>();
    // Only the address of the clip is kept, so the clip belongs to whatever Tone got it from and
    // not to this player.
    sound.clips.emplace_back(&AudioClip::Tone(std::string(name) + "Tone", seconds, hertz, 0.3f));
    return player;
}

// The muzzle flash: a bright ball shown for a moment at the muzzle.
FeedbackPlayer& MuzzleFlash(Transform& gun, const GunColours& colours, float size) {
    FeedbackPlayer& player = FeedbackChild(gun, "MuzzleFlash");
    // The ball is drawn out along the barrel: size 0.1 gives 0.1 x 0.1 x 0.16.
    AddFlash(player, colours.flash, Vector3(size, size, size * 1.6f), 0.05f);
    return player;
}

// Makes a two-point line that is faint and wide at its start, solid and narrow at its end: a width
// of 0.04 tapers to 0.024, and the start's alpha is 0.2 whatever alpha the colour has. The points
// are left for the effect component to place. The line is also left enabled, so a builder that
// wants it hidden before the first shot has to switch it off.
LineRenderer& TracerLine(Transform& gun, const char* name, const Color& colour, float width) {
    auto& line = GameObject::Create(name, &gun).AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetStartWidth(width);
    line.SetEndWidth(width * 0.6f);
    line.SetStartColor(Color(colour.r, colour.g, colour.b, 0.2f));
    line.SetEndColor(colour);
    return line;
}

// `length` is measured from the gun's origin, not from the end of its barrel, and nothing ties it
// to the mesh. The rifle's barrel, centred at 0.5 and 0.36 long, ends at 0.68, so its muzzle is
// given as 0.7. A longer barrel needs a new number here too.
Transform& Muzzle(Transform& gun, float length) {
    Transform& muzzle = GameObject::Create("Muzzle", &gun).transform();
    muzzle.SetLocalPosition(Vector3(0, 0.05f, length));
    return muzzle;
}

// Called last by the gun builders, since it needs the finished weapon component to refer to. The
// templates are looked up at this moment and not at the first shot, so both must be registered by
// then.
void Impacts(GameObject& root, AbstractWeapon& weapon) {
    auto& decals = root.AddComponent<DecalCast>();
    decals.DecalTemplate = Template::Find(kBulletHoleTemplate);
    decals.ImpactParticles = Template::Find(kBulletImpactTemplate);
    decals._weapon = Ref<AbstractWeapon>(&weapon);
}

// The common set-up of a hitscan gun: muzzle, flash, fire sounds and the rays' layers.
void ArmHitscan(AbstractHitscan& gun, Transform& muzzle, const GunColours& colours, float flashSize,
                float hertz) {
    gun.AimTransform = Ref<Transform>(&muzzle);
    // The narrower of the two masks: these rays pass through the bots' own layer, which the grab
    // hand and the time gun can still hit.
    gun._layerMask = HitscanLayers();
    gun._onShootFeedback = Ref<FeedbackPlayer>(&MuzzleFlash(gun.transform(), colours, flashSize));
    gun.OnHitStartPlayer = Ref<FeedbackPlayer>(&FireSound(gun.transform(), "FireSound", 0.09f, hertz));
    // Shorter and an octave lower than the start sound: a gun at 660 Hz ends on 330.
    gun.OnHitEndPlayer = Ref<FeedbackPlayer>(&FireSound(gun.transform(), "FireEndSound", 0.05f, hertz / 2));
}

// Shared by the pistol and the akimbo pistol, which both set their muzzle 0.26 ahead to suit it.
// Moving the slide or the barrel changes both guns, and both distances then need another look.
void BuildPistolMesh(Transform& t, const GunColours& c) {
    MeshPart(t, PrimitiveType::Cube, "Slide", Vector3(0, 0.06f, 0.1f), Vector3(0.05f, 0.05f, 0.22f), c.dark);
    MeshPart(t, PrimitiveType::Cylinder, "Barrel", Vector3(0, 0.06f, 0.2f), Vector3(0.025f, 0.025f, 0.1f),
             c.steel);
    MeshPart(t, PrimitiveType::Cube, "Grip", Vector3(0, -0.02f, 0.02f), Vector3(0.045f, 0.12f, 0.06f),
             c.wood);
}

void BuildPistol(GameObject& root) {
    GunColours colours;
    BuildPistolMesh(root.transform(), colours);
    auto& gun = root.AddComponent<HitscanWeapon>();
    gun._damage = 25;
    gun._impulse = 6;
    gun._shotDelay = 0.25f;
    gun._spread = 1.5f;
    gun.AimRotation = -30;
    ArmHitscan(gun, Muzzle(root.transform(), 0.26f), colours, 0.08f, 660);
    auto& tracers = root.AddComponent<TracerProjectile>();
    tracers._hitscanWeapon = Ref<AbstractHitscan>(&gun);
    // The lines are made up front and handed to the tracer component, which reuses them from shot
    // to shot. They start disabled so that no stray line shows at the gun before it is fired.
    for (const char* name : {"Tracer0", "Tracer1", "Tracer2", "Tracer3"}) {
        LineRenderer& line = TracerLine(root.transform(), name, Color(1, 0.9f, 0.5f, 1), 0.03f);
        line.SetEnabled(false);
        tracers._lines.emplace_back(&line);
    }
    Impacts(root, gun);
}

void BuildRifle(GameObject& root) {
    GunColours colours;
    Transform& t = root.transform();
    MeshPart(t, PrimitiveType::Cube, "Receiver", Vector3(0, 0.05f, 0.15f), Vector3(0.06f, 0.09f, 0.4f),
             colours.olive);
    MeshPart(t, PrimitiveType::Cylinder, "Barrel", Vector3(0, 0.06f, 0.5f), Vector3(0.03f, 0.03f, 0.36f),
             colours.dark);
    MeshPart(t, PrimitiveType::Cube, "Stock", Vector3(0, 0.02f, -0.15f), Vector3(0.05f, 0.1f, 0.22f),
             colours.dark);
    MeshPart(t, PrimitiveType::Cube, "Magazine", Vector3(0, -0.07f, 0.18f), Vector3(0.04f, 0.14f, 0.06f),
             colours.dark);
    MeshPart(t, PrimitiveType::Cube, "Grip", Vector3(0, -0.05f, 0.02f), Vector3(0.04f, 0.1f, 0.05f),
             colours.dark);
    MeshPart(t, PrimitiveType::Cube, "Sight", Vector3(0, 0.12f, 0.18f), Vector3(0.03f, 0.04f, 0.1f),
             colours.steel);
    auto& gun = root.AddComponent<HitscanWeapon>();
    // Less damage a shot than the pistol but far more over time: 18 at a delay of 0.1 comes to
    // 180, against the pistol's 25 at 0.25, which comes to 100.
    gun._damage = 18;
    gun._impulse = 8;
    gun._shotDelay = 0.1f;
    gun._spread = 2;
    ArmHitscan(gun, Muzzle(t, 0.7f), colours, 0.1f, 440);
    auto& rays = root.AddComponent<FastRay>();
    rays.TraceredWeapon = Ref<Component>(&gun);
    for (int i = 0; i < 8; ++i) {
        LineRenderer& line = TracerLine(t, "Tracer", Color(1, 0.8f, 0.35f, 1), 0.04f);
        // Only the line of each entry is filled in. The other three references stay empty, so this
        // gun relies on FastRay working with a line alone.
        rays._rays.push_back(FastRay::RayObjects{Ref<LineRenderer>(&line), {}, {}, {}});
    }
    Impacts(root, gun);
}

void BuildShotgun(GameObject& root) {
    GunColours colours;
    Transform& t = root.transform();
    MeshPart(t, PrimitiveType::Cube, "Receiver", Vector3(0, 0.05f, 0.1f), Vector3(0.07f, 0.08f, 0.26f),
             colours.dark);
    MeshPart(t, PrimitiveType::Cylinder, "Barrel", Vector3(0, 0.07f, 0.45f), Vector3(0.045f, 0.045f, 0.5f),
             colours.steel);
    MeshPart(t, PrimitiveType::Cylinder, "Pump", Vector3(0, 0.02f, 0.4f), Vector3(0.05f, 0.05f, 0.18f),
             colours.wood);
    MeshPart(t, PrimitiveType::Cube, "Stock", Vector3(0, 0.0f, -0.18f), Vector3(0.06f, 0.12f, 0.28f),
             colours.wood);
    auto& gun = root.AddComponent<HitscanShotgun>();
    gun._damage = 12;
    gun._impulse = 10;
    gun._shotDelay = 0.8f;
    gun._spread = 4;
    // Has to match the number of pellets made below; the two are separate literals.
    gun._fragments = 5;
    ArmHitscan(gun, Muzzle(t, 0.72f), colours, 0.16f, 150);
    auto& particles = root.AddComponent<TracerProjectileParticles>();
    particles._hitscanWeapon = Ref<AbstractHitscan>(&gun);
    // One pellet for each of the gun's five fragments. With fewer pellets than fragments, some
    // fragments would have no body of their own to show.
    for (int i = 0; i < 5; ++i) {
        // The pellets share the muzzle flash's material, so a change to that colour shows on both.
        GameObject& pellet = CreatePrimitive(PrimitiveType::Sphere, "Pellet", &t, colours.flash);
        pellet.transform().SetLocalScale(Vector3(0.06f, 0.06f, 0.3f));
        particles.particleObjects.emplace_back(&pellet.transform());
    }
    Impacts(root, gun);
}

// One of the akimbo pair: a stubby laser pistol; the slot mirrors and mutes the left copy.
void BuildAkimboPistol(GameObject& root) {
    GunColours colours;
    // The same body as the plain pistol; the glowing cell added on top is what tells the two
    // apart.
    BuildPistolMesh(root.transform(), colours);
    MeshPart(root.transform(), PrimitiveType::Cube, "Cell", Vector3(0, 0.1f, 0.06f),
             Vector3(0.03f, 0.03f, 0.08f), colours.glow);
    auto& gun = root.AddComponent<HitscanWeapon>();
    gun._damage = 15;
    gun._impulse = 4;
    gun._shotDelay = 0.15f;
    gun._spread = 2.5f;
    gun.AimRotation = -20;
    ArmHitscan(gun, Muzzle(root.transform(), 0.26f), colours, 0.07f, 880);
    auto& lasers = root.AddComponent<LaserProjectileVFX>();
    lasers._hitscanWeapon = Ref<AbstractHitscan>(&gun);
    // Hidden at first like the pistol's tracers, but driven by the laser effect, so this gun has
    // no TracerProjectile.
    for (const char* name : {"Laser0", "Laser1", "Laser2"}) {
        LineRenderer& line = TracerLine(root.transform(), name, Color(0.35f, 0.85f, 1, 1), 0.05f);
        line.SetEnabled(false);
        lasers._lasers.emplace_back(&line);
    }
    lasers.MainTextureLength = 0.5f;
    lasers.NoiseTextureLength = 0.25f;
    auto& spark = root.AddComponent<LaserShootVFX>();
    spark._hitscanWeapon = Ref<AbstractHitscan>(&gun);
    spark._shootPlayer = Ref<FeedbackPlayer>(&FeedbackChild(root.transform(), "LaserSpark"));
    Impacts(root, gun);
}

// The default item: an open hand with a carry point in front of it.
void BuildGrabHand(GameObject& root) {
    GunColours colours;
    Transform& t = root.transform();
    MeshPart(t, PrimitiveType::Cube, "Palm", Vector3(0, 0, 0.05f), Vector3(0.09f, 0.03f, 0.1f), colours.skin);
    for (int i = 0; i < 4; ++i) {
        // Spreads the fingers evenly about the middle of the palm: -0.033, -0.011, 0.011 and
        // 0.033. At 0.016 wide they leave gaps of 0.006, and the outer edges at 0.041 stay within
        // the palm's half width of 0.045.
        const float x = -0.033f + 0.022f * static_cast<float>(i);
        MeshPart(t, PrimitiveType::Cube, "Finger", Vector3(x, 0, 0.13f), Vector3(0.016f, 0.018f, 0.07f),
                 colours.skin);
    }
    MeshPart(t, PrimitiveType::Cube, "Thumb", Vector3(0.055f, 0, 0.06f), Vector3(0.02f, 0.02f, 0.05f),
             colours.skin);
    Transform& carry = GameObject::Create("CarryPoint", &t).transform();
    // Far enough ahead that a carried body hangs clear of the hand and the character. This point
    // takes the place a muzzle has on the guns, as the hand's AimTransform.
    carry.SetLocalPosition(Vector3(0, 0.2f, 1.4f));
    auto& hand = root.AddComponent<GrabHand>();
    hand.AimTransform = Ref<Transform>(&carry);
    // It drives the arms itself: a press never waits for the aim.
    hand.IsManualTargeted = true;
    // The wider mask keeps the bots' layer within reach. It leaves out the grabbed layer, so a
    // body already being carried does not block the hand's own search.
    hand._layerMask = WeaponLayers();
    hand._forceLimit = 3;
    hand._grabDelayMs = 250;
    hand._grabText = "Grab";
    hand._throwText = "Throw";
    hand._grabFeedback = Ref<FeedbackPlayer>(&FireSound(t, "GrabSound", 0.06f, 330));
    hand._throwFeedback = Ref<FeedbackPlayer>(&FireSound(t, "ThrowSound", 0.08f, 260));
}

// Set up by hand rather than through ArmHitscan, and without Impacts: it has no muzzle flash and
// leaves no bullet holes. It also takes the wider WeaponLayers mask, so that bots can be hit on
// their own layer.
void BuildTimeGun(GameObject& root) {
    GunColours colours;
    Transform& t = root.transform();
    MeshPart(t, PrimitiveType::Cube, "Body", Vector3(0, 0.05f, 0.1f), Vector3(0.08f, 0.1f, 0.28f),
             colours.steel);
    MeshPart(t, PrimitiveType::Cylinder, "Emitter", Vector3(0, 0.06f, 0.3f), Vector3(0.07f, 0.07f, 0.12f),
             colours.glow);
    MeshPart(t, PrimitiveType::Cube, "Grip", Vector3(0, -0.04f, 0.02f), Vector3(0.04f, 0.1f, 0.05f),
             colours.dark);
    auto& gun = root.AddComponent<TimeGun>();
    gun.AimTransform = Ref<Transform>(&Muzzle(t, 0.38f));
    gun._layerMask = WeaponLayers();
    gun._onHitPlayer = Ref<FeedbackPlayer>(&FireSound(t, "TimeSound", 0.3f, 120));
    gun._overrideTextFreeze = "Freeze";
    gun._overrideTextUnfreeze = "Unfreeze";
}

void BuildBulletHole(GameObject& root) {
    auto& decal = root.AddComponent<Decal>();
    decal.SetSharedMaterial(Material::Create(ShaderKind::Transparent, Color(0.05f, 0.04f, 0.04f, 0.85f)));
    decal.SetSize(Vector3(0.12f, 0.12f, 0.1f));
    // Lifts the mark slightly off the surface, since two faces at the same depth would flicker
    // against each other.
    decal.SetSurfaceDistance(0.003f);
}

// A single puff: no steady emission, no loop, just one burst of eight sparks at time 0. The
// longest-lived spark lasts 0.35 s, a little past the 0.3 s duration, so whatever removes the
// effect should wait for the sparks and not just the duration.
void BuildBulletImpact(GameObject& root) {
    auto& sparks = root.AddComponent<ParticleSystem>();
    sparks.SetSharedMaterial(Material::Create(ShaderKind::Particles, Color(1, 0.8f, 0.4f, 1)));
    sparks.main.loop = false;
    sparks.main.duration = 0.3f;
    sparks.main.startLifetime = MinMax(0.15f, 0.35f);
    sparks.main.startSpeed = MinMax(2, 5);
    sparks.main.startSize = MinMax(0.03f, 0.07f);
    sparks.main.gravityModifier = 1;
    // Sparks already thrown keep their own path even if the effect's object is moved or turned
    // afterwards.
    sparks.main.simulationSpace = ParticleSimulationSpace::World;
    sparks.emission.rateOverTime = 0;
    sparks.emission.bursts.push_back({0, 8});
    sparks.shape.angle = 35;
    sparks.shape.radius = 0.02f;
}

// A humanoid standing on a low plinth: its bones take the hits and hand the damage to its
// health; at zero it goes limp and falls off.
void BuildDummy(Transform& level, const Vector3& at) {
    GameObject& stand = CreatePrimitive(PrimitiveType::Cylinder, "DummyStand", &level,
                                        Material::Create(ShaderKind::Lit, Color(0.3f, 0.3f, 0.32f, 1)));
    // The lift and the scale go together: a cylinder two units high scaled to 0.05 is 0.1 thick,
    // so centred 0.05 up it spans 0 to 0.1, and the dummy's root is set at 0.1 to stand on top of
    // it.
    stand.transform().SetPosition(at + Vector3(0, 0.05f, 0));
    stand.transform().SetLocalScale(Vector3(0.9f, 0.05f, 0.9f));
    stand.AddComponent<CapsuleCollider>().SetRadius(0.5f);
    stand.SetStatic(true);

    GameObject& root = GameObject::Create("Dummy", &level);
    // Kept inactive while it is put together, so that its components wake only at the last line,
    // when the health, the parts and the hips are all linked. Activating it earlier would wake the
    // ragdoll controller with empty references.
    root.SetActive(false);
    root.transform().SetPosition(at + Vector3(0, 0.1f, 0));
    // It faces the firing point.
    root.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    auto& health = root.AddComponent<Health>();
    health.HP = RangeLayout::kDummyHealth;
    GameObject& skin = GameObject::Create("DummySkin", &root.transform());
    HumanoidOptions options;
    options.material = Material::Create(ShaderKind::Lit, Color(0.85f, 0.82f, 0.7f, 1));
    options.animation = false;
    // The usual bone layer is left out of WeaponLayers, so bones placed there would let every shot
    // through. On the prop layer both the bullets and the grab hand can reach them.
    options.ragdollLayer = kPropLayer;
    options.mass = 60;
    Humanoid humanoid = BuildHumanoid(skin, options);
    auto& ragdoll = root.AddComponent<RagdollController>();
    ragdoll.Health = Ref<Health>(&health);
    // Ties each bone in both directions: the part learns its body and collider, and the controller
    // gets the part in its list. A bone skipped here would be unknown to the controller when the
    // dummy goes limp.
    for (const HumanoidRagdollBone& bone : humanoid.ragdoll) {
        auto& part = bone.body->gameObject().AddComponent<RagdollPart>();
        part._rigidbody = Ref<Rigidbody>(bone.body);
        part._collider = Ref<Collider>(bone.collider);
        ragdoll._ragdollParts.emplace_back(&part);
    }
    ragdoll._hips = Ref<Rigidbody>(humanoid.body(HumanoidBone::Hips));
    // A dummy has no separate body that moves it about, so the hips stand in for the main body as
    // well.
    ragdoll._mainBody = ragdoll._hips;
    ragdoll._root = Ref<Transform>(humanoid.root);
    root.SetActive(true);
}

// Light things to pick up and throw.
void BuildLooseProp(Transform& level, const Vector3& at, int index) {
    static const Color colours[] = {Color(0.9f, 0.75f, 0.2f, 1), Color(0.3f, 0.6f, 0.9f, 1),
                                    Color(0.85f, 0.35f, 0.6f, 1), Color(0.4f, 0.8f, 0.45f, 1)};
    // Colours repeat after four, so prop 5 looks like prop 1. As four is even, the first and third
    // colours always fall to boxes and the second and fourth to balls. The index must not be
    // negative, or it would read outside the array.
    const MaterialPtr material = Material::Create(ShaderKind::Lit, colours[index % 4]);
    const bool ball = index % 2 == 1;
    GameObject& prop = CreatePrimitive(ball ? PrimitiveType::Sphere : PrimitiveType::Cube,
                                       ball ? "LooseBall" : "LooseBox", &level, material);
    // Puts the prop within the reach of both weapon masks; without a layer they include, it could
    // be neither shot nor picked up.
    prop.SetLayer(kPropLayer);
    prop.transform().SetPosition(at);
    prop.transform().SetLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    if (ball) {
        prop.AddComponent<SphereCollider>();
    } else {
        prop.AddComponent<BoxCollider>();
    }
    prop.AddComponent<Rigidbody>().SetMass(ball ? 3.0f : 5.0f);
}

} // namespace

// Lists what weapons must not hit and inverts it, so a layer added to the game later is hit by
// default until it is named here. Each Layer(n) is a single bit, 2 giving the value 4; the bits
// are joined first and flipped together. The player's body and bones are left out so that a shot
// does not stop at the one who fires it.
LayerMask WeaponLayers() {
    return LayerMask(~(LayerMask::Layer(kPlayerLayer).value | LayerMask::Layer(kBoneLayer).value |
                       LayerMask::Layer(kRailLayer).value | LayerMask::Layer(kTriggerLayer).value |
                       LayerMask::Layer(kGrabbedLayer).value | LayerMask::Layer(2).value));
}

// Derived from WeaponLayers, so an exclusion added there reaches the hitscan guns as well. Taking
// the bots' layer away lets a ray carry on to whatever lies behind it on another layer.
LayerMask HitscanLayers() {
    return LayerMask(WeaponLayers().value & ~LayerMask::Layer(kBotLayer).value);
}

// Must run before anything asks for these templates by name. The bullet templates come first
// because the gun builders look them up while they build.
void RegisterWeapons() {
    Template::Register(kBulletHoleTemplate, BuildBulletHole);
    Template::Register(kBulletImpactTemplate, BuildBulletImpact);
    Template::Register(kGrabHandTemplate, BuildGrabHand);
    Template::Register(kTimeGunTemplate, BuildTimeGun);
    Template::Register(kPistolTemplate, BuildPistol);
    Template::Register(kRifleTemplate, BuildRifle);
    Template::Register(kShotgunTemplate, BuildShotgun);
    Template::Register(kAkimboPistolTemplate, BuildAkimboPistol);
}

void AddWeaponSlot(GameObject& rig, Health& health, CharacterController& character) {
    auto& slot = rig.AddComponent<CharacterWeaponController>();
    slot._health = Ref<Health>(&health);
    slot._characterController = Ref<CharacterController>(&character);
    // The character is handed over twice: above as the controller the slot works with, here as the
    // component whose activation the slot follows.
    slot.ActivateDeactivateWith = Ref<Component>(&character);
}

// The layer rules set first belong to the physics as a whole and not to this level, so they hold
// for bodies carried anywhere. Each call also places a full new set of dummies and props.
void BuildRange(Transform& level) {
    // A carried body neither pushes the player nor catches on the player's bones.
    Physics::IgnoreLayerCollision(kGrabbedLayer, kPlayerLayer);
    Physics::IgnoreLayerCollision(kGrabbedLayer, kBoneLayer);
    for (const Vector3& at : RangeLayout::kDummies)
        BuildDummy(level, at);
    // Counts along with the loop to alternate the props. The test sees the value before the
    // increment, so the places get crate, barrel, crate and so on.
    int index = 0;
    for (const Vector3& at : RangeLayout::kBreakables)
        PlaceProp(index++ % 2 == 1 ? PropIds::kBreakableBarrel : PropIds::kBreakableCrate, level, at);
    // Starts again from zero, so the first loose prop is a box in the first colour however many
    // breakables there are.
    index = 0;
    for (const Vector3& at : RangeLayout::kLooseProps)
        BuildLooseProp(level, at, index++);
}

} // namespace content
