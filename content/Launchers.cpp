/*
 * Assembles the launchers, their projectiles and the explosive barrel in code. RegisterLaunchers
 * files builders under template names; a builder adds meshes, colliders and components to the root
 * it is given and joins them by Ref. Guns hold the template of what they fire, and ArmExplosive
 * gives rockets, grenades, mines, missiles, javelins and barrels the same kind of blast, sound and
 * scorch. These links are looked up by name during building, so the parts are registered first.
 * BuildBarrelChain also sets the collision rules that the projectile layer depends on.
 */
#include "content/Launchers.h"

#include "content/GunParts.h"
#include "content/Layers.h"
#include "content/Props.h"
#include "content/Weapons.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/Pool.h"
#include "engine/render/Decal.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "health/Health.h"
#include "weapons/projectiles/AbstractDirectionalProjectileWeapon.h"
#include "weapons/projectiles/AbstractTargetedProjectileWeapon.h"
#include "weapons/projectiles/ChristmassMissle.h"
#include "weapons/projectiles/ContactDetonator.h"
#include "weapons/projectiles/DefaultDirectionalRocket.h"
#include "weapons/projectiles/Explosible.h"
#include "weapons/projectiles/MineTrigger.h"
#include "weapons/projectiles/PhysicalProjectile.h"
#include "weapons/projectiles/Placeable.h"
#include "weapons/projectiles/SpawnInPointGun.h"
#include "weapons/projectiles/TargetedMissle.h"
#include "weapons/projectiles/TweenProjectile.h"
#include "world/triggers/ToolgunInteraction.h"

#include <string>

namespace content {

using namespace engine;
using namespace Korvane;

namespace {

// Each name serves both the registration and the lookups, so the two cannot drift apart. The guns'
// names come from a header instead, as does the crate's.
constexpr const char* kRocketTemplate = "Rocket";
constexpr const char* kGrenadeTemplate = "Grenade";
constexpr const char* kFireworkTemplate = "FireworkMissile";
constexpr const char* kStickyMineTemplate = "StickyMine";
constexpr const char* kTargetMarkerTemplate = "TargetMarker";
constexpr const char* kScorchTemplate = "ScorchMark";

MaterialPtr Lit(float r, float g, float b) {
    return Material::Create(ShaderKind::Lit, Color(r, g, b, 1));
}
// For what should look bright by itself whatever the lighting: the flash, the fireball, the mine's
// light, the target marker.
MaterialPtr Unlit(float r, float g, float b) {
    return Material::Create(ShaderKind::Unlit, Color(r, g, b, 1));
}

// The entry takes the address of the clip that AudioClip::Tone returns by reference, so that clip
// has to live on after this call.
void Tone(FeedbackPlayer& player, const std::string& name, float seconds, float hertz, float volume) {
    auto& sound = player.Add<FeedbackSound>();
    sound.clips.emplace_back(&AudioClip::Tone(name, seconds, hertz, volume));
}

// The launch: a flash at the muzzle and a low thump.
FeedbackPlayer& LaunchFeedback(Transform& gun, const char* sound, float hertz) {
    FeedbackPlayer& player = FeedbackChild(gun, "LaunchFeedback");
    Tone(player, sound, 0.15f, hertz, 0.4f);
    AddFlash(player, Unlit(1, 0.8f, 0.4f), Vector3(0.18f, 0.18f, 0.3f), 0.06f);
    return player;
}

// Local z is the barrel's direction. The guns take this child as their AimTransform, so moving it
// moves where they aim from.
Transform& Muzzle(Transform& gun, float length) {
    Transform& muzzle = GameObject::Create("Muzzle", &gun).transform();
    muzzle.SetLocalPosition(Vector3(0, 0.06f, length));
    return muzzle;
}

// The blast: a fireball, flying sparks and smoke, a boom and a shake of the view. It lives
// on the explosive, so it goes back to the pool with it.
FeedbackPlayer& ExplosionFeedback(Transform& root, float radius) {
    FeedbackPlayer& player = FeedbackChild(root, "Explosion");
    Tone(player, "ExplosionBoom", 0.6f, 55, 0.8f);
    auto& shake = player.Add<FeedbackCameraShake>();
    shake.amplitude = 0.35f;
    shake.frequency = 18;
    shake.seconds = 0.45f;

    auto& sparks = GameObject::Create("Sparks", &player.transform()).AddComponent<ParticleSystem>();
    sparks.SetSharedMaterial(Material::Create(ShaderKind::Particles, Color(1, 0.65f, 0.2f, 1)));
    // Neither looped nor started on its own: the system waits for the FeedbackParticles entry
    // below.
    sparks.main.loop = false;
    sparks.main.playOnAwake = false;
    sparks.main.duration = 0.2f;
    sparks.main.startLifetime = MinMax(0.3f, 0.6f);
    // Speed grows with the blast radius: 4 gives 6 to 12, the mine's 3.5 gives 5.25 to 10.5.
    sparks.main.startSpeed = MinMax(radius * 1.5f, radius * 3);
    sparks.main.startSize = MinMax(0.15f, 0.4f);
    sparks.main.gravityModifier = 0.6f;
    // Sparks already flying do not follow the explosive if it is moved.
    sparks.main.simulationSpace = ParticleSimulationSpace::World;
    sparks.emission.rateOverTime = 0;
    sparks.emission.bursts.push_back({0, 40});
    sparks.shape.shapeType = ParticleShape::Sphere;
    sparks.shape.radius = 0.3f;
    sparks.colorOverLifetime.enabled = true;
    sparks.colorOverLifetime.end = Color(0.3f, 0.3f, 0.3f, 0);
    auto& burst = player.Add<FeedbackParticles>();
    burst.SetTarget(sparks);
    burst.seconds = 0.6f;

    // The fireball: shown at once, gone before the mesh of the explosive is.
    GameObject& ball =
        CreatePrimitive(PrimitiveType::Sphere, "Fireball", &player.transform(), Unlit(1, 0.92f, 0.55f));
    ball.transform().SetLocalScale(Vector3(radius, radius, radius) * 0.7f);
    // Hidden until the blast. The entries below then run as a sequence: scale and show, wait 0.35
    // s, hide. The pause equals the scaling time; without it showing and hiding would fall
    // together.
    ball.SetActive(false);
    auto& grow = player.Add<FeedbackScale>();
    grow.target = Ref<Transform>(&ball.transform());
    grow.curve = AnimationCurve{Keyframe(0, 0.3f), Keyframe(0.3f, 1.1f), Keyframe(1, 0.6f)};
    grow.seconds = 0.35f;
    auto& on = player.Add<FeedbackSetActive>();
    on.target = Ref<GameObject>(&ball);
    player.Add<FeedbackPause>().seconds = 0.35f;
    auto& off = player.Add<FeedbackSetActive>();
    off.target = Ref<GameObject>(&ball);
    off.mode = FeedbackSetActive::Mode::Deactivate;
    return player;
}

// The explosive of every projectile and barrel: what the blast reaches and how it looks.
Explosible& ArmExplosive(GameObject& root, Renderer& mesh, float radius, int damage, float impulse,
                         float delay) {
    // The settings that blasts share are made here; callers take the returned component and
    // connect what sets it off, such as a contact detonator or a Health.
    auto& explosive = root.AddComponent<Explosible>();
    explosive._radius = radius;
    explosive._damage = damage;
    explosive._impulse = impulse;
    explosive._delay = delay;
    explosive._layerMask = WeaponLayers();
    explosive._meshRenderer = Ref<Renderer>(&mesh);
    // The same radius drives damage and picture, so a larger blast also looks larger.
    explosive._explosionPlayer = Ref<FeedbackPlayer>(&ExplosionFeedback(root.transform(), radius));
    // Looked up now, so the scorch template has to be registered before any explosive is built.
    explosive._decalTemplate = Template::Find(kScorchTemplate);
    return explosive;
}

TrailRenderer& Trail(Transform& root, const Color& colour, float width, float seconds) {
    auto& trail = GameObject::Create("Trail", &root).AddComponent<TrailRenderer>();
    trail.SetTime(seconds);
    trail.SetMinVertexDistance(0.1f);
    trail.SetStartWidth(width);
    trail.SetEndWidth(0);
    trail.SetStartColor(colour);
    // Same colour with zero alpha, and an end width of zero above: the trail thins and fades
    // together.
    trail.SetEndColor(Color(colour.r, colour.g, colour.b, 0));
    return trail;
}

// A body that flies by physics: waiting in the pool it is kinematic, without a collider.
Rigidbody& ProjectileBody(GameObject& root, float mass, bool gravity) {
    // BuildBarrelChain switches off this layer's collisions with the player and the bones, so a
    // shot does not collide with the body of the player who fires it.
    root.SetLayer(kProjectileLayer);
    auto& body = root.AddComponent<Rigidbody>();
    body.SetMass(mass);
    body.SetUseGravity(gravity);
    body.SetKinematic(true);
    return body;
}

void BuildRocket(GameObject& root) {
    GameObject& mesh = MeshPart(root.transform(), PrimitiveType::Cylinder, "RocketBody", Vector3::zero,
                                Vector3(0.12f, 0.12f, 0.5f), Lit(0.75f, 0.75f, 0.7f));
    // A child of the body mesh, so it is placed in the cylinder's own space, where y is the long
    // axis.
    MeshPart(mesh.transform(), PrimitiveType::Sphere, "Nose", Vector3(0, 1, 0), Vector3(1, 0.4f, 1),
             Lit(0.8f, 0.15f, 0.1f));
    auto& shape = root.AddComponent<SphereCollider>();
    shape.SetRadius(0.15f);
    shape.SetEnabled(false);
    Rigidbody& body = ProjectileBody(root, 2, false);
    Explosible& explosive = ArmExplosive(root, *mesh.GetComponent<MeshRenderer>(), 4, 200, 14, 0);
    auto& rocket = root.AddComponent<DefaultDirectionalRocket>();
    rocket.Body = Ref<Rigidbody>(&body);
    rocket.Collider = Ref<Collider>(&shape);
    rocket.Activatable = Ref<IActivatable>(&explosive);
    // It goes off on what it hits; a rocket that hits nothing goes off after 4 s.
    explosive._delay = 4;
    rocket.IsTimerDetonation = true;
    // The contact detonator and the rocket itself refer to one Explosible, so both paths end in
    // the same blast.
    root.AddComponent<ContactDetonator>()._explosible = Ref<Explosible>(&explosive);
    Trail(root.transform(), Color(1, 0.7f, 0.35f, 0.9f), 0.14f, 0.35f);
}

void BuildGrenade(GameObject& root) {
    GameObject& mesh =
        CreatePrimitive(PrimitiveType::Sphere, "GrenadeBody", &root.transform(), Lit(0.25f, 0.35f, 0.2f));
    mesh.transform().SetLocalScale(Vector3(0.22f, 0.22f, 0.22f));
    auto& shape = root.AddComponent<SphereCollider>();
    // Half the mesh's scale of 0.22, so the collider fits the ball.
    shape.SetRadius(0.11f);
    shape.SetEnabled(false);
    Rigidbody& body = ProjectileBody(root, 1, true);
    body.SetDrag(0.1f);
    // A fuse of 1.6 s lets the grenade bounce and roll first; no contact detonator is added here.
    Explosible& explosive = ArmExplosive(root, *mesh.GetComponent<MeshRenderer>(), 4, 180, 12, 1.6f);
    auto& grenade = root.AddComponent<PhysicalProjectile>();
    grenade.Body = Ref<Rigidbody>(&body);
    grenade.Collider = Ref<Collider>(&shape);
    grenade.Explosible = Ref<Explosible>(&explosive);
    Trail(root.transform(), Color(0.8f, 0.8f, 0.75f, 0.6f), 0.08f, 0.25f);
}

// A charge that sticks where it lands and waits for something to walk up to it.
void BuildStickyMine(GameObject& root) {
    GameObject& mesh =
        CreatePrimitive(PrimitiveType::Cylinder, "MineBody", &root.transform(), Lit(0.2f, 0.22f, 0.25f));
    // A quarter turn makes the disc's flat faces look along local z, so the mine is thin in z and
    // its light sits on the -z side.
    mesh.transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
    mesh.transform().SetLocalScale(Vector3(0.35f, 0.05f, 0.35f));
    GameObject& light =
        CreatePrimitive(PrimitiveType::Sphere, "MineLight", &root.transform(), Unlit(1, 0.1f, 0.1f));
    light.transform().SetLocalPosition(Vector3(0, 0, -0.06f));
    light.transform().SetLocalScale(Vector3(0.08f, 0.08f, 0.08f));
    // This small collider is the charge itself as it flies and lands; the larger trigger further
    // down senses what comes near.
    auto& shape = root.AddComponent<SphereCollider>();
    shape.SetRadius(0.15f);
    shape.SetEnabled(false);
    Rigidbody& body = ProjectileBody(root, 1, true);
    Explosible& explosive = ArmExplosive(root, *mesh.GetComponent<MeshRenderer>(), 3.5f, 160, 12, 0.4f);
    auto& projectile = root.AddComponent<PhysicalProjectile>();
    projectile.Body = Ref<Rigidbody>(&body);
    projectile.Collider = Ref<Collider>(&shape);
    projectile.Explosible = Ref<Explosible>(&explosive);
    projectile.IsContactDetonation = true;
    auto& sticks = root.AddComponent<Placeable>();
    sticks.T = Ref<Transform>(&root.transform());
    sticks._rb = Ref<Rigidbody>(&body);
    sticks._explosible = Ref<Explosible>(&explosive);
    sticks._placedScale = Vector3::one;
    // A child of its own, because an object has one layer: the charge flies on the projectile
    // layer while the volume senses on the trigger layer.
    GameObject& volume = GameObject::Create("MineVolume", &root.transform());
    volume.SetLayer(kTriggerLayer);
    auto& sphere = volume.AddComponent<SphereCollider>();
    // Less than half the blast radius of 3.5, so what trips the mine is well inside the blast; the
    // fuse is 0.4 s.
    sphere.SetRadius(1.6f);
    sphere.SetTrigger(true);
    // Off at first, so a freshly built mine does not sense its surroundings; MineTrigger holds the
    // Ref to this collider.
    sphere.SetEnabled(false);
    auto& trigger = volume.AddComponent<MineTrigger>();
    trigger._placeable = Ref<Placeable>(&sticks);
    trigger._explosible = Ref<Explosible>(&explosive);
    trigger._colliderTrigger = Ref<Collider>(&sphere);
    // Moving things set it off: props, ragdolls and whatever falls on it, not the level.
    trigger._layerMask = LayerMask::Layer(kPropLayer);
}

void BuildTargetMarker(GameObject& root) {
    GameObject& ring =
        CreatePrimitive(PrimitiveType::Cylinder, "MarkerRing", &root.transform(), Unlit(1, 0.2f, 0.15f));
    ring.transform().SetLocalScale(Vector3(1.2f, 0.02f, 1.2f));
}

// A guided missile with its payload; `seizes` makes it the firework, which can carry a body up.
template <class Missile>
Missile& BuildMissile(GameObject& root, const MaterialPtr& colour) {
    // Type and colour are the sole differences between the two missiles. A Missile must have the
    // members T, _rb, _targetMarkerTemplate, Activatable and _startPlayer, or the template does
    // not compile.
    GameObject& mesh = MeshPart(root.transform(), PrimitiveType::Cylinder, "MissileBody", Vector3::zero,
                                Vector3(0.14f, 0.14f, 0.7f), colour);
    MeshPart(mesh.transform(), PrimitiveType::Sphere, "Nose", Vector3(0, 1, 0), Vector3(1, 0.4f, 1),
             Lit(0.9f, 0.9f, 0.9f));
    root.SetLayer(kProjectileLayer);
    auto& shape = root.AddComponent<SphereCollider>();
    shape.SetRadius(0.2f);
    auto& body = root.AddComponent<Rigidbody>();
    // Kinematic from the start, so forces and gravity do not act on it; unlike the rocket's, its
    // collider is left enabled.
    body.SetKinematic(true);
    root.AddComponent<ToolgunInteraction>();
    Explosible& explosive = ArmExplosive(root, *mesh.GetComponent<MeshRenderer>(), 4, 200, 16, 0);
    auto& missile = root.AddComponent<Missile>();
    missile.T = Ref<Transform>(&root.transform());
    missile._rb = Ref<Rigidbody>(&body);
    missile._targetMarkerTemplate = Template::Find(kTargetMarkerTemplate);
    missile.Activatable = Ref<IActivatable>(&explosive);
    FeedbackPlayer& flight = FeedbackChild(root.transform(), "FlightSound");
    Tone(flight, "MissileHiss", 1.5f, 900, 0.15f);
    missile._startPlayer = Ref<FeedbackPlayer>(&flight);
    Trail(root.transform(), Color(1, 0.85f, 0.5f, 0.9f), 0.16f, 0.5f);
    return missile;
}

void BuildJavelin(GameObject& root) {
    GameObject& mesh = MeshPart(root.transform(), PrimitiveType::Cylinder, "JavelinBody", Vector3::zero,
                                Vector3(0.1f, 0.1f, 1.1f), Lit(0.4f, 0.42f, 0.3f));
    // The javelin gets no Rigidbody here; TweenProjectile is given the transform through T
    // instead.
    Explosible& explosive = ArmExplosive(root, *mesh.GetComponent<MeshRenderer>(), 4, 200, 16, 0);
    auto& javelin = root.AddComponent<TweenProjectile>();
    javelin.T = Ref<Transform>(&root.transform());
    javelin._targetMarkerTemplate = Template::Find(kTargetMarkerTemplate);
    javelin._acceleration = 40;
    javelin._preAttackRange = 8;
    javelin.Explosible = Ref<Explosible>(&explosive);
    Trail(root.transform(), Color(0.9f, 0.9f, 1, 0.8f), 0.1f, 0.4f);
}

// The scorch: laid on the ground under the blast when it is spawned.
class ScorchPlacer : public Component, public IPoolable {
public:
    Ref<Decal> decal;
    // Runs at each spawn of a pooled scorch, so both branches below set the decal's enabled state:
    // an instance hidden last time has to show again.
    void OnSpawn() override {
        Decal* d = decal.get();
        if (!d) return;
        RaycastHit hit;
        // Starting 0.5 above the spawn point finds the ground even if that point lies slightly
        // inside it; a length of 4 then reaches 3.5 below.
        const Vector3 from = transform().position() + Vector3(0, 0.5f, 0);
        if (Physics::Raycast(from, Vector3::down, hit, 4, LayerMask::Layer(kDefaultLayer).value,
                             QueryTriggerInteraction::Ignore)) {
            d->SetEnabled(true);
            d->SetProjectionTarget(hit.collider ? &hit.collider->gameObject() : nullptr);
            d->Place(hit.point, hit.normal);
        } else {
            // No ground within reach: the mark stays hidden, as it would hang in the air.
            d->SetEnabled(false);
        }
        // Done in both cases, so a hidden scorch goes back to the pool as well.
        Pool::Despawn(gameObject(), 30);
    }
};

void BuildScorch(GameObject& root) {
    GameObject& child = GameObject::Create("Scorch", &root.transform());
    auto& decal = child.AddComponent<Decal>();
    decal.SetSharedMaterial(Material::Create(ShaderKind::Transparent, Color(0.05f, 0.04f, 0.03f, 0.8f)));
    decal.SetSize(Vector3(2.6f, 2.6f, 0.5f));
    decal.SetSurfaceDistance(0.004f);
    // The placer sits on the root, which is the object it gives back to the pool; the decal is a
    // child and goes along.
    root.AddComponent<ScorchPlacer>().decal = Ref<Decal>(&decal);
}

// The launchers' look: a tube, a grip and a sight, the tube's size and colour per gun.
Transform& LauncherMesh(GameObject& root, float length, float bore, const MaterialPtr& tube) {
    // The tube and muzzle are placed by the length while the grip and sight stay put. For the
    // rocket launcher's 0.9 the tube is centred at z 0.35 and the muzzle sits at 0.85.
    Transform& t = root.transform();
    MeshPart(t, PrimitiveType::Cylinder, "Tube", Vector3(0, 0.07f, length / 2 - 0.1f),
             Vector3(bore, bore, length), tube);
    MeshPart(t, PrimitiveType::Cube, "Grip", Vector3(0, -0.05f, 0.02f), Vector3(0.045f, 0.12f, 0.06f),
             Lit(0.12f, 0.12f, 0.14f));
    MeshPart(t, PrimitiveType::Cube, "Sight", Vector3(0.07f, 0.12f, 0.1f), Vector3(0.03f, 0.05f, 0.12f),
             Lit(0.12f, 0.12f, 0.14f));
    return Muzzle(t, length - 0.05f);
}

void ArmDirectional(DefaultProjectileWeapon& gun, Transform& muzzle, const char* projectile, float speed,
                    float delay, float hertz) {
    gun.AimTransform = Ref<Transform>(&muzzle);
    gun._layerMask = WeaponLayers();
    // Found once here, not at each shot, so the projectile must be registered by now.
    gun.projectile = Template::Find(projectile);
    gun._projectileSpeed = speed;
    gun._shotDelay = delay;
    FeedbackPlayer& launch = LaunchFeedback(gun.transform(), "LaunchThump", hertz);
    gun._onShootFeedback = Ref<FeedbackPlayer>(&launch);
    gun._onShootFeedbackT = Ref<Transform>(&launch.transform());
}

void BuildRocketLauncher(GameObject& root) {
    Transform& muzzle = LauncherMesh(root, 0.9f, 0.14f, Lit(0.3f, 0.36f, 0.2f));
    auto& gun = root.AddComponent<DefaultProjectileWeapon>();
    ArmDirectional(gun, muzzle, kRocketTemplate, 30, 0.9f, 90);
    gun.AimRotation = -30;
}

void BuildGrenadeLauncher(GameObject& root) {
    Transform& muzzle = LauncherMesh(root, 0.55f, 0.11f, Lit(0.25f, 0.25f, 0.28f));
    auto& gun = root.AddComponent<DefaultProjectileWeapon>();
    ArmDirectional(gun, muzzle, kGrenadeTemplate, 16, 0.6f, 130);
    gun._spread = 1;
}

void BuildMineThrower(GameObject& root) {
    Transform& muzzle = LauncherMesh(root, 0.4f, 0.16f, Lit(0.45f, 0.2f, 0.15f));
    auto& gun = root.AddComponent<DefaultProjectileWeapon>();
    // Slowest of the three, 12 against 16 and 30; with gravity on, the mine lands close by.
    ArmDirectional(gun, muzzle, kStickyMineTemplate, 12, 0.7f, 180);
}

void BuildFireworkGun(GameObject& root) {
    Transform& muzzle = LauncherMesh(root, 0.7f, 0.12f, Lit(0.7f, 0.15f, 0.2f));
    // Wired by hand instead of through ArmDirectional, since the template goes into `_projectile`
    // here; a change to the common wiring has to be made in both places.
    auto& gun = root.AddComponent<ChristmassGun>();
    gun.AimTransform = Ref<Transform>(&muzzle);
    gun._layerMask = WeaponLayers();
    gun._projectile = Template::Find(kFireworkTemplate);
    gun._projectileSpeed = 14;
    gun._shotDelay = 0.8f;
    FeedbackPlayer& launch = LaunchFeedback(root.transform(), "FireworkWhoosh", 420);
    gun._onShootFeedback = Ref<FeedbackPlayer>(&launch);
    gun._onShootFeedbackT = Ref<Transform>(&launch.transform());
}

void BuildSpawnGun(GameObject& root) {
    Transform& muzzle = LauncherMesh(root, 0.35f, 0.1f, Unlit(0.35f, 0.8f, 1));
    auto& gun = root.AddComponent<SpawnInPointGun>();
    gun.AimTransform = Ref<Transform>(&muzzle);
    gun._layerMask = WeaponLayers();
    gun._spawnInPoint = Template::Find(kSpawnCrateTemplate);
    gun._shotDelay = 0.4f;
    gun._spherecastRadius = 0.5f;
    // This gun has no launch flash: its one sound is hooked to the hit instead of the shot.
    FeedbackPlayer& pop = FeedbackChild(root.transform(), "SpawnSound");
    Tone(pop, "SpawnPop", 0.12f, 620, 0.3f);
    gun.OnHitStartPlayer = Ref<FeedbackPlayer>(&pop);
}

} // namespace

void RegisterLaunchers() {
    RegisterProps(); // the spawn gun's crate
    // Parts first: the projectiles look their marker and scorch up, the guns their projectiles.
    Template::Register(kScorchTemplate, BuildScorch);
    Template::Register(kTargetMarkerTemplate, BuildTargetMarker);
    Template::Register(kRocketTemplate, BuildRocket);
    Template::Register(kGrenadeTemplate, BuildGrenade);
    Template::Register(kStickyMineTemplate, BuildStickyMine);
    // The lambda fixes the missile type and colour, as a builder takes just the root.
    Template::Register(kFireworkTemplate, [](GameObject& root) {
        BuildMissile<ChristmassMissle>(root, Lit(0.8f, 0.1f, 0.15f));
    });
    Template::Register(kGuidedMissileTemplate,
                       [](GameObject& root) { BuildMissile<TargetedMissle>(root, Lit(0.6f, 0.62f, 0.65f)); });
    Template::Register(kJavelinTemplate, BuildJavelin);
    Template::Register(kRocketLauncherTemplate, BuildRocketLauncher);
    Template::Register(kGrenadeLauncherTemplate, BuildGrenadeLauncher);
    Template::Register(kMineThrowerTemplate, BuildMineThrower);
    Template::Register(kFireworkGunTemplate, BuildFireworkGun);
    Template::Register(kSpawnGunTemplate, BuildSpawnGun);
}

// The barrel must already carry a MeshRenderer on its own object, because ArmExplosive takes it by
// reference.
void ArmExplosiveBarrel(GameObject& barrel) {
    auto& health = barrel.AddComponent<Health>();
    health.HP = BarrelLayout::kHealth;
    Explosible& explosive = ArmExplosive(barrel, *barrel.GetComponent<MeshRenderer>(), BarrelLayout::kRadius,
                                         BarrelLayout::kDamage, 18, BarrelLayout::kFuse);
    // Only its health sets it off: a detonator on contact would fire as it settles.
    explosive._health = Ref<Health>(&health);
    FeedbackPlayer& hiss = FeedbackChild(barrel.transform(), "FuseHiss");
    // Lasts exactly as long as the fuse, so the hiss ends when the blast comes.
    Tone(hiss, "FuseHiss", BarrelLayout::kFuse, 1400, 0.15f);
    explosive._preExplosionPlayer = Ref<FeedbackPlayer>(&hiss);
}

void BuildBarrelChain(Transform& level) {
    LayerMask::SetLayerName(kProjectileLayer, "Projectiles");
    // Layer rules are global to the physics, so they hold for whatever is on this layer and not
    // just near the barrels. Shots pass through the player and the bones.
    Physics::IgnoreLayerCollision(kProjectileLayer, kPlayerLayer);
    Physics::IgnoreLayerCollision(kProjectileLayer, kBoneLayer);
    for (const Vector3& at : BarrelLayout::kChain)
        PlaceProp(PropIds::kExplosiveBarrel, level, at);
}

} // namespace content
