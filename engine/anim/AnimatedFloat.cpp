/*
 * Resolves the curve's name to an index once, at construction, so that each later read asks the
 * player by index.
 */
#include "engine/anim/AnimatedFloat.h"

#include "engine/anim/AnimationPlayer.h"

namespace engine {

AnimatedFloat::AnimatedFloat(AnimationPlayer& player, std::string_view name)
    : _player(&player), _index(player.FloatIndex(name)), _name(name) {}

float AnimatedFloat::Value() const {
    AnimationPlayer* player = _player.get();
    return player ? player->FloatValue(_index) : 0.0f;
}

} // namespace engine
