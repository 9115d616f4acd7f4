/*
 * Ties an armor bonus and a periodic heal to the skin's life. Awake finds the health component
 * that the other methods use; if it stays unset, no regeneration starts and nothing is subtracted
 * on removal.
 */
#include "character/equipment/BodyArmor.h"

#include "engine/core/Log.h"
#include "foundation/time/TimersHelper.h"
#include "health/HealthWithArmor.h"

#include <fmt/format.h>

namespace Korvane {

void BodyArmor::Awake() {
    auto* found = GetComponentInParent<HealthWithArmor>();
    if (!found) {
        Log::Warning(fmt::format("{}: the armor skin has no HealthWithArmor above it and adds no armor",
                                 gameObject().name()));
        return;
    }
    health = Ref<HealthWithArmor>(found);
    found->AddArmor(_armorValue);
}

void BodyArmor::OnEnable() {
    if (health) StartRoutine(Regenerate());
}

Routine BodyArmor::Regenerate() {
    while (true) {
        // The wait comes before the heal, so showing the skin heals nothing at once. The target is
        // fetched again afterwards because it may have been destroyed meanwhile.
        co_await TimersHelper::Wait60;
        HealthWithArmor* target = health.get();
        if (!target) co_return;
        target->Heal(_minuteRegen);
    }
}

void BodyArmor::DisableSkin() {
    Skin::DisableSkin();
    HealthWithArmor* target = health.get();
    if (!target) return;
    target->AddArmor(-_armorValue);
}

} // namespace Korvane
