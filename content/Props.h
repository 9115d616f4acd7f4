#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <string_view>

namespace engine {
class GameObject;
class Template;
class Transform;
} // namespace engine

namespace content {

// The level's loose props, by their record identifiers in data/items/LevelProps.json. Each
// record names the template its kind registers; content places props by identifier, so a new
// prop is a record and a builder, not a change to the level's code.
struct PropIds {
    static constexpr const char* kCrate = "crate";
    static constexpr const char* kExplosiveBarrel = "explosiveBarrel";
    static constexpr const char* kSeesawPlank = "seesawPlank";
    static constexpr const char* kDeliveryCrate = "deliveryCrate";
    static constexpr const char* kAmmoCrate = "ammoCrate";
    static constexpr const char* kRewardBarrel = "rewardBarrel";
    static constexpr const char* kSpawnCrate = "spawnCrate";
    static constexpr const char* kBreakableCrate = "breakableCrate";
    static constexpr const char* kBreakableBarrel = "breakableBarrel";
};

// Registers one template per prop kind. Safe to call more than once.
void RegisterProps();

// The template the record `id` names; nullptr, with one error line, when there is no such
// record or its template is unknown.
const engine::Template* PropTemplate(std::string_view id);

// Places a prop that stays where the level puts it (built once, never pooled), under `parent`
// at a world pose. nullptr when the record is missing.
engine::GameObject* PlaceProp(std::string_view id, engine::Transform& parent, const engine::Vector3& at,
                              const engine::Quaternion& rotation = engine::Quaternion::identity);

// Spawns a prop from the pool at a world pose (under `parent`, nullptr: the scene root), for
// props that come and go while the game runs. nullptr when the record is missing.
engine::GameObject* SpawnProp(std::string_view id, const engine::Vector3& at,
                              const engine::Quaternion& rotation = engine::Quaternion::identity,
                              engine::Transform* parent = nullptr);

} // namespace content
