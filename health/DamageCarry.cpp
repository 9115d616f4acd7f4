/*
 * Keeps one fraction per living target between calls: Take adds the new share to it, pays out the
 * whole points and stores the rest, which Pending reads without changing.
 */
#include "health/DamageCarry.h"

#include "engine/core/Mathf.h"
#include "health/Health.h"

#include <algorithm>
#include <cmath>

namespace Korvane {

int DamageCarry::Take(Health& target, float share) {
    // Targets destroyed since are dropped here, so the list holds only the living.
    std::erase_if(_entries, [](const Entry& entry) { return !entry.target; });
    auto found = std::find_if(_entries.begin(), _entries.end(),
                              [&target](const Entry& entry) { return entry.target.get() == &target; });
    if (found == _entries.end()) {
        _entries.push_back(Entry{Ref<Health>(&target), 0});
        // Adding an entry may move the list's storage, so the iterator is taken afresh.
        found = _entries.end() - 1;
    }
    // An infinite or NaN share would leave NaN as the fraction for good, so it is reset; NaN and
    // negative infinity deal 0.
    if (!std::isfinite(share)) {
        found->fraction = 0;
        return share > 0 ? TruncToInt(share) : 0;
    }
    // Negative shares count as 0. Two shares of 0.75 give 0 points with 0.75 kept, then 1 point
    // with 0.5 kept.
    const float total = found->fraction + std::max(share, 0.0f);
    const float whole = std::floor(total);
    found->fraction = total - whole;
    return TruncToInt(whole);
}

float DamageCarry::Pending(const Health& target) const {
    for (const Entry& entry : _entries)
        if (entry.target.get() == &target) return entry.fraction;
    return 0;
}

} // namespace Korvane
