#pragma once

#include "foundation/Korvane.h"
#include "health/RagdollPart.h"

namespace Korvane::Bots {

// A bone of a bot's ragdoll. What others take hold of (a firework missile seizes one and
// ragdolls its bot through Grab); the bot's own bone contacts come with the bot's body.
class BotRagdollPart : public RagdollPart {};

} // namespace Korvane::Bots
