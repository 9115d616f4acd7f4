#pragma once

#include "engine/core/Component.h"

// Marks the point of a character that others aim at; no behaviour.
class CharacterCenter final : public engine::Component {};
