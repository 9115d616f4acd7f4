#pragma once

namespace content {

// The tool gun's template, by the name data/items/Weapons.json gives it.
inline constexpr const char* kToolGunTemplate = "ToolGun";

// Registers the tool gun's template.
void RegisterToolGun();

} // namespace content
