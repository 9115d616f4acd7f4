#pragma once

namespace content {

// The first scene the game opens, and the two scenes the start-up chain names.
inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kGameScene = "GameScene";
inline constexpr const char* kResourcesScene = "ResourcesScene";
inline constexpr const char* kAppInitializer = "AppInitializer";

// Registers every authored scene and object template by name. Safe to call more
// than once.
void RegisterAll();

} // namespace content
