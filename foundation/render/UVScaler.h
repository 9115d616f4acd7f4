#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector.h"

#include <vector>

// Left on some props; holds authored UVs that nothing reads.
class UVScaler final : public engine::Component {
public:
    std::vector<engine::Vector2> _UVsDefault;
};
