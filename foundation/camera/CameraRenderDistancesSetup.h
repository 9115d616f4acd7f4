#pragma once

#include "engine/core/Component.h"

// Placed on cameras in some scenes; holds nothing and does nothing.
class CameraRenderDistancesSetup final : public engine::Component {};
