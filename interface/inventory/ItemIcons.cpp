/*
 * Turns the icon name of an item record into a sprite and remembers the answer in a map keyed by
 * that name. Failures are remembered as well, as null sprites, so a bad name touches the disk and
 * the log on its first lookup only. A file added after such a lookup is not noticed while the
 * cache lives.
 */
#include "interface/inventory/ItemIcons.h"

#include "engine/core/Log.h"
#include "engine/core/Static.h"
#include "engine/platform/Paths.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <fmt/format.h>
#include <map>
#include <string>

using namespace engine;

namespace Korvane::UI {

namespace {
// Names that were looked up, with what they gave (none for a missing icon).
Static<std::map<std::string, std::shared_ptr<Sprite>, std::less<>>> cache;

// The name becomes one component of a path, so it may not hold a separator or be a directory
// reference: "sword.v2" passes, "a/b" and ".." do not.
bool PlainName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." &&
           name != ".." && name.find('\0') == std::string_view::npos;
}
} // namespace

std::shared_ptr<Sprite> ItemIcons::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    auto& known = cache.get();
    if (auto found = known.find(name); found != known.end()) return found->second;
    std::shared_ptr<Sprite> sprite;
    if (!PlainName(name)) {
        Log::Warning(fmt::format("Item icon \"{}\" is not a plain file name; no icon", name));
    } else if (const auto file = Paths::ResourcesPath() / "icons" / (std::string(name) + ".png");
               !std::filesystem::exists(file)) {
        Log::Warning(fmt::format("Item icon \"{}\" has no file icons/{}.png; no icon", name, name));
    } else if (auto texture = Texture::Load(file)) {
        sprite = Sprite::Create(texture);
        sprite->SetName(name);
    } else {
        Log::Warning(fmt::format("Item icon \"{}\" cannot be read from icons/{}.png; no icon", name, name));
    }
    // Stored even when the sprite is null; without that entry a missing icon would be searched for
    // and logged at every call.
    known.emplace(std::string(name), sprite);
    return sprite;
}

} // namespace Korvane::UI
