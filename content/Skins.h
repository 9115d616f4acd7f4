#pragma once

#include "engine/core/Color.h"

#include <array>

namespace content {

// A skin of the procedural humanoid: its template name, its item identifier, its
// material colour and height.
struct SkinLook {
    const char* templateName;
    const char* itemId;
    engine::Color colour;
    float height;
};

// "default" is the skin the character wears when nothing else is stored. Its orange
// appears nowhere in the level, so a picture can find the character by it.
inline constexpr SkinLook kDefaultSkin{"DefaultSkin", "default", engine::Color(1.0f, 0.42f, 0.05f, 1), 1.8f};
inline constexpr SkinLook kScoutSkin{"ScoutSkin", "scout", engine::Color(0.1f, 0.72f, 0.74f, 1), 1.62f};
inline constexpr std::array<SkinLook, 2> kSkins{kDefaultSkin, kScoutSkin};

// Object names inside a skin, for the parts that look their IK up.
inline constexpr const char* kSpineAimName = "SpineAim";
inline constexpr const char* kRightHandAimName = "RightHandAim";
inline constexpr const char* kLeftHandAimName = "LeftHandAim";
inline constexpr const char* kLookAtName = "LookAt";
inline constexpr const char* kFootGroundingName = "FootGrounding";

// Registers the skin templates.
void RegisterSkins();

} // namespace content
