#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One "Name(key=value,key=value)" item of a processor, interaction or composite string.
struct InputNamedParameters {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;

    // The value of `key` (case-insensitive), nullopt when absent.
    std::optional<std::string> Get(std::string_view key) const;

    // "ScaleVector2(x=1.5,y=2),DeltaTimeScale" gives two items; empty text gives none.
    // nullopt for malformed text, with the reason in `error`.
    static std::optional<std::vector<InputNamedParameters>> ParseList(std::string_view text,
                                                                      std::string* error);
    static std::optional<float> ToFloat(std::string_view text);
    static std::optional<bool> ToBool(std::string_view text);
};

} // namespace engine
