#pragma once

#include "character/equipment/WeaponReconnect.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

namespace engine {
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

// A weapon that brings its own hand meshes: besides following the skin like any
// reconnecting weapon, its hand parts sit on the current skin's hand bones.
class WeaponMeshReplacer : public WeaponReconnect {
public:
    // Hand parts that sit on the bone named by the same entry of _holdersNames.
    std::vector<Ref<Transform>> _replaceRenderersHolders;
    std::vector<std::string> _holdersNames;
    // Scaled uniformly by the skin's ReplacedHandScale.
    std::vector<Ref<Transform>> _replaceRenderers;

    void OnDestroy() override;

    SkinnedMeshRenderer* sourceRenderer() const { return _sourceRenderer.get(); }

protected:
    void Reconnect(CharacterReferencesHolder& holder) override;
    void Detach() override;

private:
    Ref<SkinnedMeshRenderer> _sourceRenderer;
};

} // namespace Korvane
