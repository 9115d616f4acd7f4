#pragma once

#include "engine/core/Component.h"

// Outlines a hand's bone hierarchy in the editor; nothing in play.
class HandGizmo final : public engine::Component {};
