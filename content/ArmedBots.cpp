#include "content/ArmedBots.h"

#include "actors/bots/BotHealth.h"
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "actors/bots/combat/ShootTracer.h"
#include "content/Bots.h"
#include "content/Layers.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackEntries.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "weapons/AbstractHitscan.h"
#include "weapons/LaserProjectileVFX.h"

#include <array>

namespace content {

using namespace engine;
using Korvane::Bots::BotAggression;
using Korvane::Bots::BotWeapons;

namespace {

// Where the gun is held, in the bot's space: chest high, ahead and to the right.
const Vector3 kGunAt{0.25f, 1.15f, 0.35f};

struct GunLook {
    const char* name;
    Vector3 size;
    Color colour;
    // The instant-hit kinds show a muzzle flash and are heard on every shot.
    bool hitscan;
    Color flash;
    const char* shotClip;
    float shotHertz;
};
const Color kFireFlash(1, 0.82f, 0.35f, 1);
// In the order of the weapon kinds.
const std::array<GunLook, 6> kGuns{{
    {"BotShotgun", Vector3(0.1f, 0.12f, 0.7f), Color(0.45f, 0.3f, 0.18f, 1), true, kFireFlash,
     "BotShotgunShot", 150},
    {"BotRocketLauncher", Vector3(0.18f, 0.18f, 0.9f), Color(0.3f, 0.38f, 0.25f, 1), false, {}, nullptr, 0},
    {"BotGrenadeLauncher", Vector3(0.16f, 0.16f, 0.5f), Color(0.35f, 0.35f, 0.2f, 1), false, {}, nullptr, 0},
    {"BotLaser", Vector3(0.1f, 0.14f, 0.6f), Color(0.2f, 0.8f, 0.95f, 1), true, Color(0.45f, 0.9f, 1, 1),
     "BotLaserShot", 990},
    {"BotDeagle", Vector3(0.07f, 0.12f, 0.28f), Color(0.7f, 0.7f, 0.72f, 1), true, kFireFlash,
     "BotDeagleShot", 660},
    {"BotAK", Vector3(0.08f, 0.14f, 0.75f), Color(0.15f, 0.15f, 0.15f, 1), true, kFireFlash, "BotAKShot",
     440},
}};

// A shot's tone, made once per world and shared by every bot.
AudioClip& ShotClip(const GunLook& look) {
    if (auto* known = Resources::Load<AudioClip>(look.shotClip)) return *known;
    return AudioClip::Tone(look.shotClip, 0.08f, look.shotHertz, 0.3f);
}

// The flash at a gun's muzzle: a burst of bright sparks that lives a few hundredths of a
// second, and the shot's sound. It hangs under the gun, so it comes and goes with the bot;
// a bot taken back by the pool mid-flash clears its sparks.
FeedbackPlayer& MuzzleFlash(Transform& muzzle, const GunLook& look) {
    GameObject& flash = GameObject::Create("MuzzleFlash", &muzzle);
    auto& sparks = flash.AddComponent<ParticleSystem>();
    sparks.SetSharedMaterial(Material::Create(ShaderKind::Particles, look.flash));
    sparks.main.loop = false;
    sparks.main.playOnAwake = false;
    sparks.main.duration = 0.05f;
    sparks.main.startLifetime = MinMax(0.04f, 0.07f);
    sparks.main.startSpeed = MinMax(1, 3);
    sparks.main.startSize = MinMax(0.06f, 0.14f);
    sparks.main.startColor = look.flash;
    sparks.main.simulationSpace = ParticleSimulationSpace::Local;
    sparks.emission.rateOverTime = 0;
    sparks.emission.bursts.push_back({0, 10});
    sparks.shape.shapeType = ParticleShape::Cone;
    sparks.shape.angle = 18;
    sparks.shape.radius = 0.02f;
    sparks.sizeOverLifetime.enabled = true;
    sparks.sizeOverLifetime.end = 0.3f;

    auto& player = flash.AddComponent<FeedbackPlayer>();
    auto& burst = player.Add<FeedbackParticles>();
    burst.label = "Flash";
    burst.SetTarget(sparks);
    burst.seconds = 0.07f;
    auto& sound = player.Add<FeedbackSound>();
    sound.label = "Shot";
    sound.clips = {Ref<AudioClip>(&ShotClip(look))};
    sound.volumeMin = 0.45f;
    sound.volumeMax = 0.6f;
    return player;
}

void BuildTracer(GameObject& root) {
    auto& trail = root.AddComponent<TrailRenderer>();
    trail.SetTime(0.08f);
    trail.SetMinVertexDistance(0.05f);
    trail.SetStartWidth(0.04f);
    trail.SetEndWidth(0);
    trail.SetStartColor(Color(1, 0.9f, 0.55f, 1));
    trail.SetEndColor(Color(1, 0.9f, 0.55f, 0));
    root.AddComponent<ShootTracer>()._lineRenderer = Ref<TrailRenderer>(&trail);
}

} // namespace

void RegisterArmedBotParts() {
    Template::Register(kBotTracerTemplate, BuildTracer);
}

void ArmBot(GameObject& root) {
    Transform& t = root.transform();
    GameObject& hold = GameObject::Create("Gun", &t);
    hold.transform().SetLocalPosition(kGunAt);
    GameObject& aim = GameObject::Create("Aim", &hold.transform());
    aim.transform().SetLocalPosition(Vector3(0, 0, 0.5f));

    auto& weapons = root.AddComponent<BotWeapons>();
    const MaterialPtr steel = Material::Create(ShaderKind::Lit, Color(0.3f, 0.3f, 0.32f, 1));
    for (const GunLook& look : kGuns) {
        GameObject& gun = GameObject::Create(look.name, &hold.transform());
        GameObject& body = CreatePrimitive(PrimitiveType::Cube, "Body", &gun.transform(),
                                           Material::Create(ShaderKind::Lit, look.colour));
        body.transform().SetLocalPosition(Vector3(0, 0, look.size.z / 2));
        body.transform().SetLocalScale(look.size);
        GameObject& grip = CreatePrimitive(PrimitiveType::Cube, "Grip", &gun.transform(), steel);
        grip.transform().SetLocalPosition(Vector3(0, -look.size.y * 0.9f, look.size.z * 0.2f));
        grip.transform().SetLocalScale(Vector3(look.size.x * 0.7f, look.size.y, look.size.x));
        if (look.hitscan) {
            // The bot's shot is its own ray: only the muzzle part of these guns' shot plays. Their
            // flash is not the gun's own muzzle feedback, which the gun would move to the scene's
            // root when it starts: it hangs at the muzzle and plays on the gun's shot event.
            GameObject& muzzle = GameObject::Create("Muzzle", &gun.transform());
            muzzle.transform().SetLocalPosition(Vector3(0, 0, look.size.z));
            auto& hitscan = muzzle.AddComponent<Korvane::AbstractHitscan>();
            hitscan.AimTransform = Ref<Transform>(&muzzle.transform());
            Ref<FeedbackPlayer> flash(&MuzzleFlash(muzzle.transform(), look));
            hitscan.OnShoot.Add(hitscan, [flash](Vector3, Quaternion) {
                if (FeedbackPlayer* player = flash.get()) player->Play();
            });
        }
        weapons._weapons.emplace_back(&gun);
    }

    GameObject& beam = GameObject::Create("BotLaserBeam", &t);
    auto& laser = beam.AddComponent<Korvane::LaserProjectileVFX>();
    for (int i = 0; i < 2; ++i) {
        auto& line = GameObject::Create("Line", &beam.transform()).AddComponent<LineRenderer>();
        line.SetUseWorldSpace(true);
        line.SetStartWidth(0.08f);
        line.SetEndWidth(0.04f);
        line.SetEnabled(false);
        laser._lasers.emplace_back(&line);
    }

    auto& aggression = root.AddComponent<BotAggression>();
    aggression._weapon = Ref<BotWeapons>(&weapons);
    aggression._gunPosition = Ref<Transform>(&hold.transform());
    aggression._aim = Ref<Transform>(&aim.transform());
    // What a bot's shot can meet: the level, props, the player and the play-area volumes;
    // never bots, its own body least of all.
    aggression._shootLayers = LayerMask::Layer(kDefaultLayer).value | LayerMask::Layer(kPropLayer).value |
                              LayerMask::Layer(kPlayerLayer).value | LayerMask::Layer(kBoneLayer).value |
                              LayerMask::Layer(kPlayAreaLayer).value;
    aggression._bulletTracerTemplate = Template::Find(kBotTracerTemplate);
    aggression._javelinProjectile = Template::Find("Javelin");
    aggression._granade = Template::Find("Grenade");
    aggression._laser = Ref<Korvane::LaserProjectileVFX>(&laser);
}

} // namespace content
