#pragma once

#include "engine/core/Object.h"

#include <string>
#include <string_view>

namespace engine {

class AnimationPlayer;

// A named float curve of the clips a player plays ("FootFall", "AimWeight"), read as
// the player's blended value of the last evaluation. Reads 0 when unbound, when no
// playing clip carries the curve, and once the player is gone.
class AnimatedFloat {
public:
    AnimatedFloat() = default;
    AnimatedFloat(AnimationPlayer& player, std::string_view name);

    float Value() const;
    const std::string& name() const { return _name; }
    bool IsBound() const { return static_cast<bool>(_player); }

private:
    Ref<AnimationPlayer> _player;
    int _index = -1;
    std::string _name;
};

} // namespace engine
