#pragma once

#include "engine/core/Vector.h"

#include <array>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace content {

// The launcher templates, by the names data/items/Weapons.json gives them.
inline constexpr const char* kRocketLauncherTemplate = "RocketLauncher";
inline constexpr const char* kGrenadeLauncherTemplate = "GrenadeLauncher";
inline constexpr const char* kFireworkGunTemplate = "FireworkGun";
inline constexpr const char* kSpawnGunTemplate = "SpawnGun";
inline constexpr const char* kMineThrowerTemplate = "MineThrower";
// Not player guns: the sentries' and the bots' projectiles.
inline constexpr const char* kGuidedMissileTemplate = "GuidedMissile";
inline constexpr const char* kJavelinTemplate = "Javelin";
// Flying projectiles: they never touch the player who fires them.
inline constexpr int kProjectileLayer = 15;

// What the spawn gun drops (a prop: content/Props.cpp builds it).
inline constexpr const char* kSpawnCrateTemplate = "SpawnCrate";

// The barrels that go off: every loose barrel of the level is one, and a row east of the
// shooting range stands close enough that one blast sets off the next.
struct BarrelLayout {
    static constexpr std::array<engine::Vector3, 4> kChain{
        engine::Vector3(17, 0.6f, -1), engine::Vector3(19.2f, 0.6f, -1), engine::Vector3(21.4f, 0.6f, -1),
        engine::Vector3(23.6f, 0.6f, -1)};
    static constexpr int kHealth = 30;
    static constexpr float kRadius = 4;
    static constexpr int kDamage = 200;
    // A barrel set off by another's blast waits this long, so a chain reads as one.
    static constexpr float kFuse = 0.2f;
};

// Registers the launchers, their projectiles and the explosion's scorch mark.
void RegisterLaunchers();

// Gives a barrel (its mesh on its root) the health and the blast that make it explode when
// its health runs out.
void ArmExplosiveBarrel(engine::GameObject& barrel);

// The row of barrels east of the range.
void BuildBarrelChain(engine::Transform& level);

} // namespace content
