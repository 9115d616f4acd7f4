/*
 * Listens to the character's skin changes from Awake until destruction, so the icon is also
 * updated while this component is disabled. Each change leads from the holder to its skin, the
 * skin's record and finally the sprite with the record's icon name.
 */
#include "character/equipment/ApplyCharacterIcon.h"

#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "character/player/CharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace Korvane {

void ApplyCharacterIcon::Awake() {
    if (CharacterController* character = _characterController.get()) {
        auto& changed = character->OnSkinChanged;
        _skinChanged = Subscription(
            changed, changed.Add(this, [this](CharacterReferencesHolder& holder) { ApplySkinIcon(holder); }),
            character);
    }
}

void ApplyCharacterIcon::OnDestroy() {
    _skinChanged.Reset();
}

void ApplyCharacterIcon::ApplySkinIcon(CharacterReferencesHolder& holder) {
    Skin* skin = holder.GetComponent<Skin>();
    // A missing skin, an empty record and a record of another type all end up as null here and
    // share one error message.
    auto* record = skin ? dynamic_cast<SkinData*>(skin->Data) : nullptr;
    if (!record) {
        Log::Error(fmt::format("{}: the skin on '{}' has no skin record; the icon stays as it is",
                               gameObject().name(), holder.gameObject().name()));
        return;
    }
    // Without an image the sprite lookup is skipped, and with it the warning about an unknown
    // icon.
    if (!_targetImage) return;
    auto found = Icons.find(record->SkinIco);
    if (found == Icons.end()) {
        Log::Warning(fmt::format("{}: no sprite for the skin icon '{}' of '{}'", gameObject().name(),
                                 record->SkinIco, record->ItemId));
        return;
    }
    _targetImage->SetSprite(found->second);
}

} // namespace Korvane
