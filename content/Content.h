#pragma once

namespace content {

// The name of the first scene the game opens.
inline constexpr const char* kBootScene = "Boot";

// Registers every authored scene and object template by name. Safe to call more
// than once.
void RegisterAll();

} // namespace content
