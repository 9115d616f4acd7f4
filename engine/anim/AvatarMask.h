#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Which bones a layer may move. Entries name a bone by path ("Root/Hips/Spine") or by
// its name alone ("Spine"); a recursive entry also takes everything below that bone.
// A bone matches when its path ends with the entry's path. Exclusions win over
// inclusions. A layer without a mask moves every bone.
class AvatarMask {
public:
    AvatarMask() = default;
    // A mask of the named bones and everything below each of them.
    static std::shared_ptr<AvatarMask> Of(std::initializer_list<std::string_view> bones);

    AvatarMask& Include(std::string_view bone, bool recursive = true);
    AvatarMask& Exclude(std::string_view bone, bool recursive = true);

    // `bonePath` is the path below the animator's object.
    bool Allows(std::string_view bonePath) const;

    // Grows on every edit, so layers can cache per-bone answers.
    unsigned version() const { return _version; }

private:
    struct Entry {
        std::string path;
        bool recursive;
        bool include;
    };
    static bool Matches(const Entry& entry, std::string_view bonePath);
    std::vector<Entry> _entries;
    unsigned _version = 1;
};

using AvatarMaskPtr = std::shared_ptr<AvatarMask>;

} // namespace engine
