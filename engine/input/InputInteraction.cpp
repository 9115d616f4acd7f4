/*
 * Reads a binding's interaction text into one InputInteraction. The text is split into named
 * items, the first Tap sets the kind and its parameters, and what cannot be used is logged
 * together with `context` and passed over, so malformed text still gives a result the caller can
 * use.
 */
#include "engine/input/InputInteraction.h"

#include "engine/core/Log.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputParameters.h"

#include <fmt/format.h>

namespace engine {

InputInteraction InputInteraction::ParseList(std::string_view text, std::string_view context) {
    InputInteraction result;
    std::string error;
    auto items = InputNamedParameters::ParseList(text, &error);
    if (!items) {
        Log::Warning(fmt::format("Input interactions '{}' of {} are malformed ({}) and ignored", text,
                                 context, error));
        // Nothing has been set yet, so the binding falls back to Kind::Default with both numbers
        // negative.
        return result;
    }
    bool chosen = false;
    for (const InputNamedParameters& item : *items) {
        if (!InputControlPath::EqualsIgnoreCase(item.name, "Tap")) {
            Log::Warning(fmt::format("Unknown input interaction '{}' of {} is ignored", item.name, context));
            continue;
        }
        // Unknown names have already been skipped above, so a Tap that follows one is still the
        // first to be chosen.
        if (chosen) {
            Log::Warning(
                fmt::format("Only the first interaction of {} is used; '{}' is ignored", context, item.name));
            continue;
        }
        chosen = true;
        result.kind = Kind::Tap;
        for (auto& [key, value] : item.parameters) {
            // Text that is no number leaves this empty. Even a known key then ends in the warning
            // below, and its field keeps the value it had.
            auto number = InputNamedParameters::ToFloat(value);
            if (number && InputControlPath::EqualsIgnoreCase(key, "duration")) {
                result.duration = *number;
            } else if (number && InputControlPath::EqualsIgnoreCase(key, "pressPoint")) {
                result.pressPoint = *number;
            } else {
                Log::Warning(fmt::format("Input interaction 'Tap' of {} ignores the parameter '{}={}'",
                                         context, key, value));
            }
        }
    }
    return result;
}

} // namespace engine
