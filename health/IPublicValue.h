#pragma once

#include "engine/core/Event.h"
#include "foundation/Korvane.h"

namespace Korvane {

// A current value with a change event, read by interface bars. Value is the raw
// value; the event carries thousandths of the maximum.
template <class T>
class IPublicValue {
public:
    virtual ~IPublicValue() = default;
    virtual T Value() const = 0;
    virtual Event<T>& OnValueChanged() = 0;
};

} // namespace Korvane
