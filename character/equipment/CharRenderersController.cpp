/*
 * Keeps a wanted visibility flag per body slot, apart from the renderers that fill the slot.
 * Changes of visibility go to the replacement if there is one, otherwise to the base mesh, and to
 * the additional renderer in both cases. ReplaceCurrentSkin passes the slots from one outfit to
 * the next through the outfits' own Hide and Show.
 */
#include "character/equipment/CharRenderersController.h"

#include "character/equipment/BodySkin.h"
#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Korvane {

void CharRenderersController::Awake() {
    _replaceRenderers = {};
    _additionalRenderers = {};
    _renderersActive.fill(true);
}

void CharRenderersController::SetRendererEnabled(CharRendererElements element, bool state) {
    const int i = Index(element);
    _renderersActive[i] = state;
    // The base mesh is left alone while a replacement is in, since enabling both would draw the
    // skin's mesh together with the outfit's.
    if (Renderer* replacement = _replaceRenderers[i].get())
        replacement->SetEnabled(state);
    else if (Renderer* base = _baseRenderers[i].get())
        base->SetEnabled(state);
    if (Renderer* extra = _additionalRenderers[i].get()) extra->SetEnabled(state);
}

void CharRenderersController::SetAllRenderersEnabled(bool state) {
    for (int i = 0; i < kCount; ++i)
        SetRendererEnabled(static_cast<CharRendererElements>(i), state);
}

void CharRenderersController::ReplaceElement(CharRendererElements element, Renderer* renderer) {
    const int i = Index(element);
    // The first replacement wins: later calls for the slot are ignored until ResetBaseElement
    // empties it.
    if (_replaceRenderers[i]) return;
    _replaceRenderers[i] = renderer;
    if (renderer) renderer->SetEnabled(_renderersActive[i]);
    if (Renderer* base = _baseRenderers[i].get()) base->SetEnabled(false);
}

void CharRenderersController::ResetBaseElement(CharRendererElements element) {
    const int i = Index(element);
    if (!_replaceRenderers[i]) return;
    // The base gets the recorded state, not plain true: if LegL was switched off while an outfit
    // covered it, the leg stays hidden after the reset.
    if (Renderer* base = _baseRenderers[i].get()) base->SetEnabled(_renderersActive[i]);
    _replaceRenderers[i] = nullptr;
}

void CharRenderersController::SetAdditionalRenderer(CharRendererElements element, Renderer* renderer) {
    const int i = Index(element);
    _additionalRenderers[i] = renderer;
    if (renderer) renderer->SetEnabled(_renderersActive[i]);
}

void CharRenderersController::RemoveAdditionalRenderer(CharRendererElements element, bool destroyGO) {
    const int i = Index(element);
    // Without destroyGO the slot only forgets the renderer, which keeps its current enabled state.
    if (destroyGO) {
        if (Renderer* extra = _additionalRenderers[i].get()) Object::Destroy(extra->gameObject());
    }
    _additionalRenderers[i] = nullptr;
}

void CharRenderersController::ReplaceCurrentSkin(BodySkin* newSkin) {
    // The slots take one replacement at a time: the outfit shown now gives them back first.
    if (BodySkin* current = _currentSkin.get()) current->Hide();
    _currentSkin = Ref<BodySkin>(newSkin);
    // With null the current outfit is hidden and no other takes its place.
    if (newSkin) newSkin->Show(*this);
}

SkinnedMeshRenderer* CharRenderersController::GetSkinnedMesh() const {
    return _baseRenderers[Index(CharRendererElements::ArmL)].get();
}

const OverrideHandElementData* CharRenderersController::GetOverrideData(const std::string& name) const {
    // The first entry with the name wins. The result points into the vector, so it must not be
    // kept across changes to that list.
    for (const auto& data : OverrideHandElementsData)
        if (data.Name == name) return &data;
    return nullptr;
}

} // namespace Korvane
