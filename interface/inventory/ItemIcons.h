#pragma once

#include <memory>
#include <string_view>

namespace engine {
class Sprite;
}

namespace Korvane::UI {

// The icons of item records: icons/<name>.png of the game's data, loaded once and kept. An
// icon that is missing or cannot be read is logged once and gives none.
class ItemIcons {
public:
    static std::shared_ptr<engine::Sprite> Get(std::string_view name);
};

} // namespace Korvane::UI
