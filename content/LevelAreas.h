#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

#include <array>

namespace content {

// One area of the level: its ground (x and z ranges), the colour of its floor and signs, where
// its sign stands, and where a visitor arriving on the route stops and what they look at.
struct LevelArea {
    const char* id; // "yard", "arena"...: the name of its screenshot
    const char* title;
    float minX, maxX, minZ, maxZ;
    engine::Color colour;
    engine::Vector3 sign;
    engine::Vector3 viewpoint;
    engine::Vector3 lookAt;
};

// The level's areas in the order a player finds them from the start, and the paths between
// them. Each area's pieces keep their own layout (RangeLayout, TrapsLayout, TurretLayout...);
// these are the areas around them.
struct LevelAreas {
    using V = engine::Vector3;
    using C = engine::Color;
    // clang-format off
    // The start, the shooting range south of it, crates and barrels; the grab hand and the guns.
    static constexpr LevelArea kYard{.id = "yard",
                                     .title = "Training yard",
                                     .minX = -11, .maxX = 9, .minZ = -17, .maxZ = 7,
                                     .colour = C(0.86f, 0.74f, 0.36f),
                                     .sign = V(-4, 0, -1.5f),
                                     .viewpoint = V(0, 1, 1),
                                     .lookAt = V(0, 0.8f, -6)};
    // West of the yard, where the bots roam: the trap walkway with the fan beside it, the
    // trampoline, the lift and the black hole pad, and the turret's tower over its east side.
    // Seen from its south-east corner, the tower to the right of the walkway.
    static constexpr LevelArea kArena{.id = "arena",
                                      .title = "Arena",
                                      .minX = -30, .maxX = -13, .minZ = -16, .maxZ = 17,
                                      .colour = C(0.78f, 0.32f, 0.22f),
                                      .sign = V(-12.5f, 0, -1.5f),
                                      .viewpoint = V(-13, 1, -7),
                                      .lookAt = V(-22, 1.2f, 4)};
    // North of the yard: the rail over the first platform, the ramp and the steps onto the
    // high platforms either side.
    static constexpr LevelArea kHeights{.id = "heights",
                                        .title = "Rail and high platforms",
                                        .minX = -11, .maxX = 11, .minZ = 7, .maxZ = 29,
                                        .colour = C(0.35f, 0.6f, 0.85f),
                                        .sign = V(3, 0, 4),
                                        .viewpoint = V(5, 1, 1.5f),
                                        .lookAt = V(0, 4, 18)};
    // The north-east: kept free for the titans, reached by the path east of the high platforms.
    static constexpr LevelArea kTitanBay{.id = "titans",
                                         .title = "Titan bay",
                                         .minX = 10, .maxX = 26, .minZ = 34, .maxZ = 52,
                                         .colour = C(0.45f, 0.5f, 0.58f),
                                         .sign = V(10, 0, 31),
                                         .viewpoint = V(11.5f, 1, 29),
                                         .lookAt = V(18, 2, 43)};
    // South-east of the yard: the building pad with its foundation magnets.
    static constexpr LevelArea kBuildPad{.id = "build",
                                         .title = "Building pad",
                                         .minX = 9, .maxX = 17, .minZ = -12, .maxZ = 2,
                                         .colour = C(0.3f, 0.7f, 0.55f),
                                         .sign = V(15.5f, 0, -4.5f),
                                         .viewpoint = V(15.5f, 1, 1.5f),
                                         .lookAt = V(12, 0.5f, -8)};
    // The delivery task's bay and the gated nook in the south-east corner.
    static constexpr LevelArea kDelivery{.id = "delivery",
                                         .title = "Delivery",
                                         .minX = 17, .maxX = 30, .minZ = -20, .maxZ = -3,
                                         .colour = C(0.9f, 0.72f, 0.15f),
                                         .sign = V(21.5f, 0, -4),
                                         .viewpoint = V(20, 1, -6),
                                         .lookAt = V(24, 1, -13)};
    // clang-format on
    static constexpr std::array<const LevelArea*, 6> kAreas{&kYard,     &kArena,    &kHeights,
                                                            &kTitanBay, &kBuildPad, &kDelivery};
    // The route from the start through every area, walked point to point on the ground; each
    // area's viewpoint is one of its points. The paths between the areas are laid along it.
    static constexpr std::array<V, 13> kRoute{
        V(0, 1, 1),        V(-8, 1, 1),     V(-13, 1, -7),   V(-8, 1, 1.5f), V(5, 1, 1.5f),
        V(7.5f, 1, 16),    V(11.5f, 1, 22), V(11.5f, 1, 29), V(24, 1, 27),   V(25, 1, 8),
        V(15.5f, 1, 1.5f), V(15.5f, 1, -3), V(20, 1, -6)};
};

// Dresses the level's areas: a tinted floor and a sign in each area's colour, lamps, and the
// paths between them.
void BuildLevelAreas();

} // namespace content
