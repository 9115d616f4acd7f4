#pragma once

#include "engine/core/Component.h"

// Marks a weapon held in both hands; no behaviour of its own.
class IsAkimbo final : public engine::Component {};
