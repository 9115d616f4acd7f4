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

// The shooting range just south of the start, seen by turning round (or from the firing
// point, looking north the way the game starts).
struct RangeLayout {
    static constexpr engine::Vector3 kFiringPoint{0, 1, -14};
    static constexpr std::array<engine::Vector3, 3> kDummies{
        engine::Vector3(0, 0, -5), engine::Vector3(-4, 0, -5.5f), engine::Vector3(4, 0, -5.5f)};
    static constexpr std::array<engine::Vector3, 4> kBreakables{
        engine::Vector3(-8, 0.5f, -5), engine::Vector3(10, 0.5f, -9.5f), engine::Vector3(-2, 0.5f, -3),
        engine::Vector3(2, 0.6f, -3)};
    static constexpr std::array<engine::Vector3, 5> kLooseProps{
        engine::Vector3(-6, 0.3f, -3), engine::Vector3(6, 0.3f, -3), engine::Vector3(-5, 0.3f, -2),
        engine::Vector3(5, 0.25f, -2), engine::Vector3(-7, 0.3f, -1.5f)};
    static constexpr int kDummyHealth = 120;
    static constexpr int kBreakableHealth = 60;
};

// What the guns' rays hit: everything solid but the player, its bones and the grabbed body.
engine::LayerMask WeaponLayers();
// What the instant-hit guns' rays hit: the weapons' layers but the bots' hover bodies. A ray
// that meets a body hurts only a ragdoll bone, and the capsule a bot floats on is none: the
// rays pass it and strike the bones inside.
engine::LayerMask HitscanLayers();

// Registers the weapon templates, the impact decal and particles.
void RegisterWeapons();

// The player's weapon slot on the rig, wired to its health and character.
void AddWeaponSlot(engine::GameObject& rig, Korvane::Health& health, Korvane::CharacterController& character);

// The shooting range: ragdoll dummies on stands, breakable crates and barrels, loose props.
void BuildRange(engine::Transform& level);

} // namespace content
