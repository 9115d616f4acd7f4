#pragma once

#include <array>

namespace content {

// A leg implant: its template name and its item identifier.
struct LegsLook {
    const char* templateName;
    const char* itemId;
};

// The skin's own legs (equipping them takes any implant off), jets that hover in place of
// walking, and mechanical legs with a backpack.
inline constexpr LegsLook kDefaultLegs{"DefaultLegs", "defaultLegs"};
inline constexpr LegsLook kJetLegs{"JetLegs", "jetLegs"};
inline constexpr LegsLook kMechLegs{"MechLegs", "mechLegs"};
inline constexpr std::array<LegsLook, 3> kLegs{kDefaultLegs, kJetLegs, kMechLegs};

// Registers the three leg implant templates and the mechanical legs' backpack.
void RegisterLegs();

} // namespace content
