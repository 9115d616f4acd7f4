/*
 * Turns text such as "Scale(factor=2),Invert" into names with key/value pairs, and single values
 * into floats or bools. ParseList cuts views out of the caller's text, checks them with IsName and
 * copies them into strings, so the result does not depend on that text staying alive. Parsing is
 * all or nothing: the first malformed item discards the ones before it. Values stay text in the
 * result until ToFloat or ToBool converts them.
 */
#include "engine/input/InputParameters.h"

#include "engine/input/InputControlPath.h"

#include <cctype>
#include <charconv>
#include <fmt/format.h>

namespace engine {
namespace {

// The casts matter: std::isspace is undefined for a negative char, which a non-ASCII byte can be.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Spaces inside a name are accepted, since callers trim the ends first; empty text is refused.
bool IsName(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ' ') return false;
    }
    return true;
}

} // namespace

// When a key is repeated, the first pair wins.
std::optional<std::string> InputNamedParameters::Get(std::string_view key) const {
    for (auto& [k, v] : parameters) {
        if (InputControlPath::EqualsIgnoreCase(k, key)) return v;
    }
    return std::nullopt;
}

std::optional<std::vector<InputNamedParameters>> InputNamedParameters::ParseList(std::string_view text,
                                                                                 std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<InputNamedParameters>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<InputNamedParameters> items;
    if (Trim(text).empty()) return items;
    size_t i = 0;
    while (i < text.size()) {
        // One item: a name, then optionally a parenthesised parameter list, then ',' or the end.
        size_t nameEnd = text.find_first_of("(,", i);
        std::string_view name =
            Trim(text.substr(i, nameEnd == std::string_view::npos ? nameEnd : nameEnd - i));
        if (!IsName(name)) return fail(fmt::format("'{}' is not a name", name));
        InputNamedParameters item;
        item.name = std::string(name);
        i = nameEnd == std::string_view::npos ? text.size() : nameEnd;
        if (i < text.size() && text[i] == '(') {
            // The first ')' ends the list, so a value can contain neither ')' nor ','.
            size_t close = text.find(')', i);
            if (close == std::string_view::npos) return fail(fmt::format("'{}(' has no closing ')'", name));
            std::string_view inside = text.substr(i + 1, close - i - 1);
            size_t p = 0;
            // Empty parentheses give no parameters. The test is <= so that a trailing comma, as in
            // "x=1,", leads to one more pass over an empty pair, which then fails for having no
            // '='.
            while (p <= inside.size() && !Trim(inside).empty()) {
                size_t comma = inside.find(',', p);
                std::string_view pair =
                    Trim(inside.substr(p, comma == std::string_view::npos ? comma : comma - p));
                size_t eq = pair.find('=');
                if (eq == std::string_view::npos)
                    return fail(fmt::format("'{}' in '{}' has no '='", pair, name));
                std::string_view key = Trim(pair.substr(0, eq));
                std::string_view value = Trim(pair.substr(eq + 1));
                if (!IsName(key) || value.empty())
                    return fail(fmt::format("'{}' in '{}' is not key=value", pair, name));
                item.parameters.emplace_back(std::string(key), std::string(value));
                if (comma == std::string_view::npos) break;
                p = comma + 1;
            }
            i = close + 1;
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
        }
        items.push_back(std::move(item));
        if (i < text.size()) {
            if (text[i] != ',') return fail(fmt::format("unexpected '{}' after '{}'", text[i], name));
            ++i;
            // Checked here because the loop would otherwise stop at the end of the text and accept
            // "Invert,".
            if (Trim(text.substr(i)).empty()) return fail("the list ends with ','");
        }
    }
    return items;
}

std::optional<float> InputNamedParameters::ToFloat(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a leading '-' but not a '+'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "1.5f" gives nullopt, as do empty text and numbers out of
    // range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> InputNamedParameters::ToBool(std::string_view text) {
    text = Trim(text);
    if (InputControlPath::EqualsIgnoreCase(text, "true") || text == "1") return true;
    if (InputControlPath::EqualsIgnoreCase(text, "false") || text == "0") return false;
    return std::nullopt;
}

} // namespace engine
