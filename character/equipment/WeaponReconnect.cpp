/*
 * Keeps a weapon alive and in hand across skin changes. Awake attaches it to the skin it already
 * hangs under, then subscribes to the character: Detach runs before a change and Reconnect after
 * it. Both are virtual, so a derived weapon's versions run from Awake and from the events alike.
 */
#include "character/equipment/WeaponReconnect.h"

#include "character/animation/WeaponAnimationSystem.h"

#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/SkinEvents.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"

#include <fmt/format.h>

namespace Korvane {

void WeaponReconnect::Awake() {
    if (auto* holder = GetComponentInParent<CharacterReferencesHolder>()) Reconnect(*holder);
    SkinEvents* character = GetComponentInParent<SkinEvents>();
    // Remembered here because Detach later takes the weapon out from under the character, where a
    // search through the parents would no longer find it.
    _character = Ref<SkinEvents>(character);
    if (!character) return;
    // SkinEvents is not an engine object itself, so the cross-cast looks for the object that
    // implements it.
    const Object* host = dynamic_cast<const Object*>(character);
    _beforeSkinChange = Subscription(character->OnBeforeSkinChange,
                                     character->OnBeforeSkinChange.Add(this, [this] { Detach(); }), host);
    _skinChanged = Subscription(
        character->OnSkinChanged,
        character->OnSkinChanged.Add(this, [this](CharacterReferencesHolder& holder) { Reconnect(holder); }),
        host);
}

void WeaponReconnect::OnDestroy() {
    StopListening();
}

void WeaponReconnect::StopListening() {
    _beforeSkinChange.Reset();
    _skinChanged.Reset();
}

void WeaponReconnect::Reconnect(CharacterReferencesHolder& holder) {
    // The right hand's weapon holder belongs to the skin's aim layer.
    WeaponAnimationSystem* aim = holder.WeaponAnimationSystem.get();
    Transform* hand = aim ? aim->WeaponHolderRight.get() : nullptr;
    if (!hand) {
        Log::Warning(
            fmt::format("{}: the skin '{}' has no right-hand weapon holder; the weapon stays where it is",
                        gameObject().name(), holder.gameObject().name()));
        return;
    }
    // Parent first: the pose and scale below are relative to the new hand.
    transform().SetParent(hand, false);
    transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    transform().SetLocalScale(Vector3::one);
}

void WeaponReconnect::Detach() {
    transform().SetParent(nullptr, true);
}

} // namespace Korvane
