#pragma once

namespace engine {
class GameObject;
}

namespace content {

// The bot that shoots back when hurt: one of the autospawner's templates.
inline constexpr const char* kBotArmed = "BotArmed";
// The pooled trail of a bot's bullet.
inline constexpr const char* kBotTracerTemplate = "BotTracer";

// Registers the bullet trail (the armed bot itself is registered with the other bots).
void RegisterArmedBotParts();
// Gives a built bot its six guns (one is drawn when it wakes), its aim and its aggression.
void ArmBot(engine::GameObject& root);

} // namespace content
