#pragma once

#include "engine/async/Behaviour.h"

namespace Korvane::Building {

// The component on every buildable template, and on each preview and placed copy. Item
// records hand a template to the building tool only when it carries one.
class BTS_Object : public engine::Behaviour {};

// A buildable bot.
class BotAsBuilding : public BTS_Object {};

} // namespace Korvane::Building
