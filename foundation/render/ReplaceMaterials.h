#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

#include <vector>

namespace engine {
class Renderer;
}

// Swaps a renderer's materials, optionally keeping the old colours and textures.
class ReplaceMaterialsAbstract : public engine::Component {
public:
    // Bits of ReplaceExt.
    static constexpr int kCopyBaseColor = 1;
    static constexpr int kCopyBaseMap = 2;

    virtual void Replace() = 0;
    virtual void ReplaceExt(int bitmask) = 0;

protected:
    // Copies "_BaseColor" (bit 1), then "_BaseMap" (bit 2) from `from` onto `to`.
    static void CopyProperties(const engine::Material& from, engine::Material& to, int bitmask);
};

class ReplaceMaterials final : public ReplaceMaterialsAbstract {
public:
    engine::Ref<engine::Renderer> _renderer;
    std::vector<engine::MaterialPtr> _materials;

    void Replace() override;
    // The renderer must have had at least as many materials as `_materials` holds
    // (std::out_of_range otherwise, before anything changes).
    void ReplaceExt(int bitmask) override;
};

class ReplaceMaterialsSameRenderers final : public ReplaceMaterialsAbstract {
public:
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    std::vector<engine::MaterialPtr> _materials;

    void Replace() override;
    // Each renderer keeps its slot count: it gets the first as many new materials as
    // it had.
    void ReplaceExt(int bitmask) override;
};
