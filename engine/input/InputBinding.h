#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One binding of an action: a control path, or a composite followed by its parts.
// `groups` is a ';'-separated list of binding groups (control schemes' groups).
struct InputBinding {
    std::string name; // a composite's name, or a part's name ("up", "negative")
    std::string id;
    std::string path; // a control path, or the composite's kind ("2DVector")
    std::string interactions;
    std::string processors;
    std::string groups;
    std::string action;
    bool isComposite = false;
    bool isPartOfComposite = false;

    std::vector<std::string> groupList() const;
    bool HasGroup(std::string_view group) const;

    // A binding mask that lets through bindings of any of the given groups. A binding
    // without groups does not pass a mask.
    static InputBinding MaskByGroup(std::string_view group);
    static InputBinding MaskByGroups(std::initializer_list<std::string_view> groups);
    // Used as a mask: true when `binding` passes it (shares a group with it, and has the
    // same path when the mask names a path).
    bool Matches(const InputBinding& binding) const;
};

} // namespace engine
