#pragma once

namespace content {

// The item picker window (weapons and skins behind tabs), the HUD buttons that open it and the
// quick weapon bar (game scene, after the item registry and the player).
void BuildPicker();
// The name of the rail hint's clip among the assets.
inline constexpr const char* kRailHintClip = "videos/RailHint";

// The video preloader with the game's clips, kept across scene loads (boot scene).
void BuildVideoPreloader();
// The modal popup (game scene, after the preloader).
void BuildPopup();

} // namespace content
