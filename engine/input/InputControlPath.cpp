/*
 * Turns binding text into a device part and a list of control names, and matches both against
 * devices. Parse splits the text without looking at a device; MatchesDevice then tests the device
 * part, and FindControls walks the control tree one name per level. Validate runs these steps on a
 * layout's prototype to explain a path that finds nothing.
 */
#include "engine/input/InputControlPath.h"

#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputLayout.h"

#include <cctype>
#include <fmt/format.h>

namespace engine {
namespace {

// std::tolower is undefined for negative values other than EOF, so a plain char has to pass
// through unsigned char first.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void Collect(const std::vector<std::string>& segments, size_t depth, InputControl& at,
             std::vector<InputControl*>& out) {
    if (depth == segments.size()) {
        out.push_back(&at);
        return;
    }
    for (InputControl* child : at.children()) {
        if (child->MatchesName(segments[depth])) Collect(segments, depth + 1, *child, out);
    }
}

} // namespace

bool InputControlPath::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Remembers only the latest '*'. On a mismatch that star swallows one more character and matching
// resumes right after it: for "*ab" on "aab" the first try fails at the second "a", mark moves
// from 0 to 1, and "ab" then matches to the end.
bool InputControlPath::Glob(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up here. Trailing stars may match nothing, but any other pattern character
    // left over means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::optional<InputControlPath::Parsed> InputControlPath::Parse(std::string_view path, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Parsed> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (path.empty()) return fail("the path is empty");
    Parsed parsed;
    size_t rest = 0;
    // For "<Gamepad>/leftStick/x", close is 8, the layout is the 7 characters after '<', and rest
    // becomes 9, the '/' before the first control name.
    if (path.front() == '<') {
        size_t close = path.find('>');
        if (close == std::string_view::npos) return fail("'<' without a closing '>'");
        parsed.layout = std::string(path.substr(1, close - 1));
        if (parsed.layout.empty()) return fail("the layout between '<' and '>' is empty");
        rest = close + 1;
    } else if (path.front() == '/') {
        size_t end = path.find('/', 1);
        parsed.deviceName = std::string(path.substr(1, end == std::string_view::npos ? end : end - 1));
        if (parsed.deviceName.empty()) return fail("the device name after '/' is empty");
        rest = end == std::string_view::npos ? path.size() : end;
    } else if (path.front() == '*') {
        parsed.layout = "*";
        rest = 1;
    } else {
        return fail("a control path starts with '<Layout>' or '/Device'");
    }
    if (rest < path.size() && path[rest] != '/') return fail("a '/' must follow the device part");
    // rest stands on a '/' at the start of each turn, so a trailing or doubled slash gives an
    // empty segment and fails.
    while (rest < path.size()) {
        size_t start = rest + 1;
        size_t end = path.find('/', start);
        std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (segment.empty()) return fail("the path has an empty control name");
        if (segment.find_first_of("{}#()<>") != std::string_view::npos) {
            return fail(fmt::format("'{}' is not a control name", segment));
        }
        parsed.controls.emplace_back(segment);
        rest = end == std::string_view::npos ? path.size() : end;
    }
    for (char c : parsed.layout + parsed.deviceName) {
        if (c == '{' || c == '}' || c == '#' || c == '(' || c == ')' || c == '<' || c == '>') {
            return fail("usages and display names are not supported");
        }
    }
    return parsed;
}

// Parse fills exactly one of layout and deviceName, so an empty layout means the path names a
// device.
bool InputControlPath::MatchesDevice(const Parsed& path, const InputDevice& device) {
    if (!path.layout.empty()) return device.IsLayout(path.layout);
    return Glob(path.deviceName, device.name());
}

void InputControlPath::FindControls(const Parsed& path, const InputDevice& device,
                                    std::vector<InputControl*>& out) {
    if (!MatchesDevice(path, device) || device.controls().empty()) return;
    Collect(path.controls, 0, device.root(), out);
}

std::optional<std::string> InputControlPath::Validate(std::string_view path) {
    std::string error;
    auto parsed = Parse(path, &error);
    if (!parsed) return fmt::format("it is not a control path ({})", error);
    // A device name or a wildcard layout does not point to one prototype, so such a path is
    // checked for syntax only.
    if (parsed->layout.empty() || parsed->layout.find('*') != std::string::npos) return std::nullopt;
    const InputDevice* prototype = InputLayouts::Prototype(parsed->layout);
    if (!prototype) return fmt::format("no device layout is called '{}'", parsed->layout);
    std::vector<InputControl*> found;
    FindControls(*parsed, *prototype, found);
    if (found.empty()) return fmt::format("a {} has no such control", prototype->layout());
    return std::nullopt;
}

} // namespace engine
