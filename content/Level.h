#pragma once

#include "engine/core/Vector.h"

#include <array>

namespace engine {
class GameObject;
}

namespace content {

// Where the level's landmarks are, for the player, the tests and the headless summary.
struct LevelLayout {
    // Spawn points: index 0 is where the game starts. The capsule's centre goes there. One in
    // each area, on open ground off the route's pads, seats and rails: the yard's start, the
    // arena's east side, beside the first platform, the titan bay's south-west corner, by the
    // building pad and in the delivery corner.
    static constexpr std::array<engine::Vector3, 6> kSpawnPoints{
        engine::Vector3(0, 1, 0),         engine::Vector3(-14.5f, 1, -4),   engine::Vector3(-4.5f, 1, 13),
        engine::Vector3(12.5f, 1, 35.5f), engine::Vector3(14.5f, 1, -1.5f), engine::Vector3(19.5f, 1, -8)};
    // The first raised platform on the way north: x, z of its centre, its size and top.
    static constexpr engine::Vector3 kPlatformCentre{0, 0.4f, 10};
    static constexpr engine::Vector3 kPlatformSize{4, 0.8f, 5};
    static constexpr float kPlatformTop = 0.8f;
    // The rail: it starts over that platform and climbs north.
    static constexpr std::array<engine::Vector3, 6> kRailPoints{
        engine::Vector3(0, 3.1f, 8.5f),  engine::Vector3(0, 3.3f, 12),    engine::Vector3(0, 4.3f, 16),
        engine::Vector3(0.8f, 5.9f, 21), engine::Vector3(0, 7.6f, 25.5f), engine::Vector3(0, 8.2f, 28)};
    static constexpr float kRailSpeed = 6;
    // The pit: its rim on the ground (x and z ranges) and its floor.
    static constexpr float kPitMinX = -3, kPitMaxX = 3, kPitMinZ = 34, kPitMaxZ = 40;
    static constexpr float kPitFloor = -6;
};

// Builds the level into the open scene: lit ground with ramps, steps, platforms and walls,
// the rail, loose props, the pit with its death trigger and the spawn points.
void BuildLevel();

} // namespace content
