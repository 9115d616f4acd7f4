/*
 * Assigns a new material list to one or several renderers and can carry the base colour and base
 * map over from the old materials. The Ext variants take the old shared materials before assigning
 * the new ones, because the copy that follows needs both sets, paired by slot index.
 */
#include "foundation/render/ReplaceMaterials.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <stdexcept>

namespace {
// The new materials are written through the renderer's own copies, so the authored
// materials other objects share keep their colours.
void CopyOnto(engine::Renderer& renderer, const std::vector<engine::MaterialPtr>& old, int bitmask,
              void (*copy)(const engine::Material&, engine::Material&, int)) {
    // Without either known bit the renderer is not asked for its own materials: a bitmask of 4
    // gives 4 & 3 = 0 and returns here.
    if ((bitmask & 3) == 0) return;
    const std::vector<engine::MaterialPtr>& own = renderer.materials();
    size_t slots = std::min(own.size(), old.size());
    for (size_t i = 0; i < slots; ++i)
        if (old[i] && own[i]) copy(*old[i], *own[i], bitmask);
}
} // namespace

void ReplaceMaterialsAbstract::CopyProperties(const engine::Material& from, engine::Material& to,
                                              int bitmask) {
    if (bitmask & kCopyBaseColor) to.SetColor("_BaseColor", from.GetColor("_BaseColor"));
    if (bitmask & kCopyBaseMap) to.SetTexture("_BaseMap", from.GetTexture("_BaseMap"));
}

void ReplaceMaterials::Replace() {
    if (engine::Renderer* renderer = _renderer.get()) renderer->SetSharedMaterials(_materials);
}

void ReplaceMaterials::ReplaceExt(int bitmask) {
    engine::Renderer* renderer = _renderer.get();
    if (!renderer) return;
    std::vector<engine::MaterialPtr> old = renderer->sharedMaterials();
    if (old.size() < _materials.size())
        throw std::out_of_range("ReplaceMaterials: the renderer has fewer materials than the replacement");
    renderer->SetSharedMaterials(_materials);
    CopyOnto(*renderer, old, bitmask, &CopyProperties);
}

void ReplaceMaterialsSameRenderers::Replace() {
    for (const engine::Ref<engine::Renderer>& entry : _renderers)
        if (engine::Renderer* renderer = entry.get()) renderer->SetSharedMaterials(_materials);
}

void ReplaceMaterialsSameRenderers::ReplaceExt(int bitmask) {
    for (const engine::Ref<engine::Renderer>& entry : _renderers) {
        engine::Renderer* renderer = entry.get();
        if (!renderer) continue;
        std::vector<engine::MaterialPtr> old = renderer->sharedMaterials();
        // The shorter list decides. With 2 old and 3 new materials, count is 2 and the third new
        // one is left out; with 3 old and 2 new, count is also 2, which keeps the end iterator
        // below within _materials.
        size_t count = std::min(old.size(), _materials.size());
        renderer->SetSharedMaterials(
            std::vector<engine::MaterialPtr>(_materials.begin(), _materials.begin() + count));
        CopyOnto(*renderer, old, bitmask, &CopyProperties);
    }
}
