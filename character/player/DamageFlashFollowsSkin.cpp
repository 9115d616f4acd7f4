/*
 * Subscribes to the character's skin changes and at each one hands the flash the base renderers of
 * the new skin, together with one material to rest on.
 */
#include "character/player/DamageFlashFollowsSkin.h"

#include "character/equipment/CharRenderersController.h"
#include "character/player/CharacterController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/player/PlayerDamage.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Korvane {

void DamageFlashFollowsSkin::Awake() {
    CharacterController* c = character.get();
    if (!c) return;
    _skinChanged = Subscription(
        c->OnSkinChanged,
        c->OnSkinChanged.Add(this, [this](CharacterReferencesHolder& holder) { Follow(holder); }), c);
}

void DamageFlashFollowsSkin::Follow(CharacterReferencesHolder& holder) {
    PlayerDamage* flash = damage.get();
    CharRenderersController* slots = holder.CharRenderersController.get();
    if (!flash || !slots) return;
    std::vector<Ref<Renderer>> renderers;
    // One rest material serves the whole skin: the last live renderer's shared material wins. With
    // no live renderer the flash gets an empty list and an unset material.
    MaterialPtr rest;
    for (const Ref<SkinnedMeshRenderer>& renderer : slots->_baseRenderers) {
        if (!renderer) continue;
        renderers.emplace_back(renderer.get());
        rest = renderer->sharedMaterial();
    }
    flash->SetRenderers(std::move(renderers), std::move(rest));
}

} // namespace Korvane
