/*
 * Decides from a list of include and exclude entries whether a bone path is allowed. Allows runs
 * through the list and asks Matches, which compares whole path segments from the end. Each edit
 * appends an entry and raises the version.
 */
#include "engine/anim/AvatarMask.h"

namespace engine {

namespace {

// True when `path` ends with `suffix` on a segment boundary.
bool EndsWithSegments(std::string_view path, std::string_view suffix) {
    if (suffix.empty() || suffix.size() > path.size()) return false;
    if (path.substr(path.size() - suffix.size()) != suffix) return false;
    // The match must start at a segment: "Hips" fits "Root/Hips" but not "Root/LeftHips".
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

} // namespace

std::shared_ptr<AvatarMask> AvatarMask::Of(std::initializer_list<std::string_view> bones) {
    auto mask = std::make_shared<AvatarMask>();
    for (std::string_view bone : bones)
        mask->Include(bone, true);
    return mask;
}

AvatarMask& AvatarMask::Include(std::string_view bone, bool recursive) {
    _entries.push_back(Entry{std::string(bone), recursive, true});
    ++_version;
    return *this;
}

AvatarMask& AvatarMask::Exclude(std::string_view bone, bool recursive) {
    _entries.push_back(Entry{std::string(bone), recursive, false});
    ++_version;
    return *this;
}

bool AvatarMask::Matches(const Entry& entry, std::string_view bonePath) {
    if (EndsWithSegments(bonePath, entry.path)) return true;
    if (!entry.recursive) return false;
    // Any ancestor of the bone (a prefix ending at a '/') that matches the entry.
    for (size_t slash = bonePath.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = bonePath.rfind('/', slash - 1)) {
        // For "Root/Hips/Spine" this tries "Root/Hips", then "Root".
        if (EndsWithSegments(bonePath.substr(0, slash), entry.path)) return true;
    }
    return false;
}

bool AvatarMask::Allows(std::string_view bonePath) const {
    bool included = false;
    for (const Entry& entry : _entries) {
        if (!Matches(entry, bonePath)) continue;
        // One matching exclusion decides at once, whatever the order of the entries; a bone that
        // no entry matches, as in an empty mask, is refused.
        if (!entry.include) return false;
        included = true;
    }
    return included;
}

} // namespace engine
