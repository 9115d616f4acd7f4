#include "content/ArmedBots.h"

#include "actors/bots/BotHealth.h"
#include "actors/bots/combat/BotAggression.h"
#include "actors/bots/combat/BotWeapons.h"
#include "actors/bots/combat/ShootTracer.h"
#include "content/Bots.h"
#include "content/Layers.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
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
    bool hitscan;
};
// In the order of the weapon kinds.
const std::array<GunLook, 6> kGuns{{
    {"BotShotgun", Vector3(0.1f, 0.12f, 0.7f), Color(0.45f, 0.3f, 0.18f, 1), true},
    {"BotRocketLauncher", Vector3(0.18f, 0.18f, 0.9f), Color(0.3f, 0.38f, 0.25f, 1), false},
    {"BotGrenadeLauncher", Vector3(0.16f, 0.16f, 0.5f), Color(0.35f, 0.35f, 0.2f, 1), false},
    {"BotLaser", Vector3(0.1f, 0.14f, 0.6f), Color(0.2f, 0.8f, 0.95f, 1), true},
    {"BotDeagle", Vector3(0.07f, 0.12f, 0.28f), Color(0.7f, 0.7f, 0.72f, 1), true},
    {"BotAK", Vector3(0.08f, 0.14f, 0.75f), Color(0.15f, 0.15f, 0.15f, 1), true},
}};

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
    for (const GunLook& look : kGuns) {
        GameObject& gun = CreatePrimitive(PrimitiveType::Cube, look.name, &hold.transform(),
                                          Material::Create(ShaderKind::Lit, look.colour));
        gun.transform().SetLocalPosition(Vector3(0, 0, look.size.z / 2));
        gun.transform().SetLocalScale(look.size);
        if (look.hitscan) {
            // Only the muzzle part of these guns' shot plays (their shot event): the bot's shot is
            // its own ray. A muzzle feedback player would leave the bot for the scene's root.
            GameObject& muzzle = GameObject::Create("Muzzle", &hold.transform());
            auto& hitscan = muzzle.AddComponent<Korvane::AbstractHitscan>();
            hitscan.AimTransform = Ref<Transform>(&aim.transform());
            muzzle.transform().SetParent(&gun.transform(), true);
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
