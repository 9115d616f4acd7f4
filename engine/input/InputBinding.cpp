/*
 * Splits a binding's group text and uses one binding as a filter for another. The mask builders
 * fill only `groups`, and Matches then compares those with the candidate's groups through
 * HasGroup.
 */
#include "engine/input/InputBinding.h"

#include "engine/input/InputControlPath.h"

namespace engine {

std::vector<std::string> InputBinding::groupList() const {
    std::vector<std::string> list;
    size_t start = 0;
    // 'KM;;Pad' gives 'KM' and 'Pad'. After a trailing ';' start equals the size, where substr
    // still returns an empty string. Spaces are kept.
    while (start <= groups.size()) {
        size_t end = groups.find(';', start);
        std::string group = groups.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!group.empty()) list.push_back(std::move(group));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return list;
}

bool InputBinding::HasGroup(std::string_view group) const {
    for (const std::string& g : groupList()) {
        if (InputControlPath::EqualsIgnoreCase(g, group)) return true;
    }
    return false;
}

InputBinding InputBinding::MaskByGroup(std::string_view group) {
    InputBinding mask;
    mask.groups = std::string(group);
    return mask;
}

InputBinding InputBinding::MaskByGroups(std::initializer_list<std::string_view> groups) {
    InputBinding mask;
    for (std::string_view group : groups) {
        if (!mask.groups.empty()) mask.groups += ';';
        mask.groups += group;
    }
    return mask;
}

bool InputBinding::Matches(const InputBinding& binding) const {
    if (!path.empty() && !InputControlPath::EqualsIgnoreCase(path, binding.path)) return false;
    std::vector<std::string> wanted = groupList();
    // A mask without groups, such as MaskByGroups({}), restricts nothing beyond its path.
    if (wanted.empty()) return true;
    for (const std::string& group : wanted) {
        if (binding.HasGroup(group)) return true;
    }
    return false;
}

} // namespace engine
