/*
 * Decides whether a set of devices is enough for a control scheme. SupportsDevices cuts the
 * requirement list into runs of alternatives and asks Met about each entry; Met parses the entry's
 * control path and tries the devices until one fits.
 */
#include "engine/input/InputControlScheme.h"

#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"

namespace engine {
namespace {

// Devices are not used up, so one device can meet several requirements. A path that does not parse
// counts as unmet.
bool Met(const InputControlScheme::DeviceRequirement& requirement, const std::vector<InputDevice*>& devices) {
    auto parsed = InputControlPath::Parse(requirement.controlPath);
    if (!parsed) return false;
    for (InputDevice* device : devices) {
        if (!device) continue;
        if (parsed->controls.empty()) {
            if (InputControlPath::MatchesDevice(*parsed, *device)) return true;
            continue;
        }
        std::vector<InputControl*> found;
        InputControlPath::FindControls(*parsed, *device, found);
        if (!found.empty()) return true;
    }
    return false;
}

} // namespace

bool InputControlScheme::SupportsDevices(const std::vector<InputDevice*>& devices) const {
    // Requirements joined by isOR form one alternative; each alternative that holds a
    // required member must be met.
    size_t i = 0;
    while (i < deviceRequirements.size()) {
        // Keyboard, Mouse and Gamepad with isOR on the last give the runs {Keyboard} and {Mouse,
        // Gamepad}. isOR on the very first entry has no effect, because a run takes its first
        // entry unchecked.
        size_t end = i + 1;
        while (end < deviceRequirements.size() && deviceRequirements[end].isOR)
            ++end;
        bool required = false, met = false;
        for (size_t k = i; k < end; ++k) {
            if (!deviceRequirements[k].isOptional) required = true;
            // An optional member counts here too, so it can satisfy a run whose required member is
            // absent.
            if (Met(deviceRequirements[k], devices)) met = true;
        }
        if (required && !met) return false;
        i = end;
    }
    return true;
}

} // namespace engine
