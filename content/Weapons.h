#pragma once

#include "engine/core/Vector.h"
#include "engine/physics/LayerMask.h"

#include <array>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace Korvane {
class CharacterController;
class Health;
} // namespace Korvane

namespace content {

// The weapon templates, by the names data/items/Weapons.json gives them.
inline constexpr const char* kGrabHandTemplate = "GrabHand";
inline constexpr const char* kTimeGunTemplate = "TimeGun";
inline constexpr const char* kPistolTemplate = "Pistol";
inline constexpr const char* kRifleTemplate = "Rifle";
inline constexpr const char* kShotgunTemplate = "Shotgun";
inline constexpr const char* kAkimboPistolTemplate = "AkimboPistol";

// The shooting range south of the start: what stands where.
struct RangeLayout {
    // Where a player stands to face the range (north, the way the game starts looking).
    static constexpr engine::Vector3 kFiringPoint{0, 1, -20};
    static constexpr std::array<engine::Vector3, 3> kDummies{
        engine::Vector3(0, 0, -13), engine::Vector3(-4, 0, -12), engine::Vector3(4, 0, -12)};
    static constexpr std::array<engine::Vector3, 4> kBreakables{
        engine::Vector3(-8, 0.5f, -12), engine::Vector3(8, 0.5f, -12), engine::Vector3(-2, 0.5f, -9),
        engine::Vector3(2, 0.6f, -9)};
    static constexpr std::array<engine::Vector3, 5> kLooseProps{
        engine::Vector3(-2, 0.3f, -17), engine::Vector3(2, 0.3f, -17), engine::Vector3(-3.5f, 0.3f, -16),
        engine::Vector3(3.5f, 0.25f, -16), engine::Vector3(0, 0.3f, -15.5f)};
    static constexpr int kDummyHealth = 120;
    static constexpr int kBreakableHealth = 60;
};

// What the guns' rays hit: everything solid but the player, its bones and the grabbed body.
engine::LayerMask WeaponLayers();

// Registers the weapon templates, the impact decal and particles.
void RegisterWeapons();

// The player's weapon slot on the rig, wired to its health and character.
void AddWeaponSlot(engine::GameObject& rig, Korvane::Health& health, Korvane::CharacterController& character);

// The shooting range: ragdoll dummies on stands, breakable crates and barrels, loose props.
void BuildRange(engine::Transform& level);

} // namespace content
