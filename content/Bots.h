#pragma once

#include "engine/core/Vector.h"
#include "engine/physics/LayerMask.h"

#include <array>

namespace content {

// The bots' physics layers: the hovering body, and the ragdoll bones (which the body of
// its own bot never touches).
inline constexpr int kBotLayer = 13;
inline constexpr int kBotBoneLayer = 14;

// The bot templates: two walkers of different size and colour that the pool spawns, and
// a buildable bot that the population controller makes when bots die.
inline constexpr const char* kBotGrey = "BotGrey";
inline constexpr const char* kBotTeal = "BotTeal";
inline constexpr const char* kBuildableBot = "BuildableBot";

struct BotLayout {
    // Where the bots wander and flee to: the arena, its walkway's two ends (so the saw and the
    // mace meet the bots walking it) and the high platform over its east side. None lies west
    // of the walkway, so no bot's way crosses the fan's column by the west wall, which would
    // hold it up for good.
    static constexpr std::array<engine::Vector3, 12> kAttentionPoints{
        engine::Vector3(-25, 0, -11),      engine::Vector3(-25, 0, 7),      engine::Vector3(-24, 0, -15),
        engine::Vector3(-19, 0, -15),      engine::Vector3(-14.5f, 0, -13), engine::Vector3(-22, 0, -6),
        engine::Vector3(-22.5f, 0, 2),     engine::Vector3(-22, 0, 11),     engine::Vector3(-24, 0, 16),
        engine::Vector3(-20.5f, 0, 16.5f), engine::Vector3(-17, 0, 9.5f),   engine::Vector3(-12, 2, 11.5f)};
    // Where the autospawner and the population controller put new bots: about the arena, off
    // the traps' reach, one in sight of the route's arena viewpoint.
    static constexpr std::array<engine::Vector3, 4> kSpawnPoints{
        engine::Vector3(-20, 0, -1), engine::Vector3(-17, 0, -15), engine::Vector3(-22, 0, 14),
        engine::Vector3(-16.5f, 0, 9)};
    static constexpr int kMaxBots = 10;
    static constexpr int kMinimumBots = 5;
    // Below the cap minus the autospawner's minimum. The refill counts bot objects woken (a
    // bot back from the pool is not counted again) minus deaths, so with the full 5 it would
    // replace every death at once with a new bot and the pool's bots would never come back;
    // at 3 the pool brings the first dead back and new buildable bots join once the crowd thins.
    static constexpr int kTargetPopulation = 3;
};

// What the hover stands on: the level and its props, not bodies of bots or the player.
engine::LayerMask BotGroundLayers();

// Registers the bot templates.
void RegisterBots();
// Builds the scene's crowd keepers into the open scene: attention points, spawn points,
// the cap, the autospawner and the population controller.
void BuildBots();

} // namespace content
