/*
 * Moves a weapon's own hand meshes along with the weapon at each skin change. Each override runs
 * the base step for the weapon first, then treats the hand parts, which hang on the skin's bones
 * and not under the weapon.
 */
#include "character/equipment/WeaponMeshReplacer.h"

#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Extensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>

namespace Korvane {

void WeaponMeshReplacer::Reconnect(CharacterReferencesHolder& holder) {
    WeaponReconnect::Reconnect(holder);
    CharRenderersController* controller = holder.CharRenderersController.get();
    SkinnedMeshRenderer* source = controller ? controller->GetSkinnedMesh() : nullptr;
    // Stored even when null, so sourceRenderer() does not go on naming the previous skin's mesh.
    _sourceRenderer = Ref<SkinnedMeshRenderer>(source);
    if (!source) {
        Log::Warning(
            fmt::format("{}: the skin '{}' has no renderer slots with a bone source; the hand meshes "
                        "stay where they are",
                        gameObject().name(), holder.gameObject().name()));
        return;
    }
    Extensions::AttachMeshes(*source, _replaceRenderersHolders, _holdersNames, *controller);
    // The scale is set, not multiplied, so repeated skin changes do not add up.
    for (const Ref<Transform>& part : _replaceRenderers)
        if (part) part->SetLocalScale(Vector3::one * controller->ReplacedHandScale);
}

void WeaponMeshReplacer::Detach() {
    WeaponReconnect::Detach();
    // The hand parts hang on the old skin's bones: out with them too, before that skin goes.
    for (const Ref<Transform>& holder : _replaceRenderersHolders)
        if (holder) holder->SetParent(nullptr, true);
}

void WeaponMeshReplacer::OnDestroy() {
    // Listening ends first; the holders are then destroyed one by one, as they may hang outside
    // the weapon's hierarchy.
    StopListening();
    for (const Ref<Transform>& holder : _replaceRenderersHolders)
        if (holder) Object::Destroy(&holder->gameObject());
}

} // namespace Korvane
