#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector.h"
#include "foundation/Korvane.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Renderer;
class SkinnedMeshRenderer;
} // namespace engine

namespace Korvane {

class BodySkin;

// The five body slots every skin splits its visible body into.
enum class CharRendererElements { LegL = 0, LegR = 1, Body = 2, ArmL = 3, ArmR = 4, COUNT = 5 };

// Where a weapon's hand holder of a given name sits on this skin's hand bone.
struct OverrideHandElementData {
    std::string Name;
    Vector3 Position;
    // Euler angles in degrees.
    Vector3 Rotation;
    Vector3 Scale{1, 1, 1};
};

// The renderer slots of a skin: each slot shows its base mesh, or the replacement an
// outfit put there, plus an optional extra renderer. Leg implants hide the leg slots
// and a pair of weapons hides the left arm; the recorded state of a slot carries over
// to whatever renderer is put into it later.
class CharRenderersController : public Component {
public:
    static constexpr int kCount = static_cast<int>(CharRendererElements::COUNT);

    // The skin's own meshes, in slot order; the left arm's is the bone source that
    // outfits and weapon hands bind to.
    std::array<Ref<SkinnedMeshRenderer>, kCount> _baseRenderers;
    float ReplacedHandScale = 1;
    float ReplacedHandHoldersScale = 0.45f;
    std::vector<OverrideHandElementData> OverrideHandElementsData;

    void Awake() override;

    void SetRendererEnabled(CharRendererElements element, bool state);
    void SetAllRenderersEnabled(bool state);
    void ReplaceElement(CharRendererElements element, Renderer* renderer);
    void ResetBaseElement(CharRendererElements element);
    void SetAdditionalRenderer(CharRendererElements element, Renderer* renderer);
    void RemoveAdditionalRenderer(CharRendererElements element, bool destroyGO);
    void ReplaceCurrentSkin(BodySkin* newSkin);
    SkinnedMeshRenderer* GetSkinnedMesh() const;
    const OverrideHandElementData* GetOverrideData(const std::string& name) const;

    // Kept for the callers that expect them; a skin has no dissolve or outfit removal.
    void RemoveCurrentSkin() {}
    void DissolveRenderers(float) {}
    void UndissolveRenderers(float) {}
    void SetDefaultMaterials() {}

    bool IsRendererActive(CharRendererElements element) const { return _renderersActive[Index(element)]; }
    Renderer* ReplaceRenderer(CharRendererElements element) const {
        return _replaceRenderers[Index(element)].get();
    }
    Renderer* AdditionalRenderer(CharRendererElements element) const {
        return _additionalRenderers[Index(element)].get();
    }
    BodySkin* currentSkin() const { return _currentSkin.get(); }

private:
    static int Index(CharRendererElements element) { return static_cast<int>(element); }

    std::array<Ref<Renderer>, kCount> _replaceRenderers;
    std::array<Ref<Renderer>, kCount> _additionalRenderers;
    std::array<bool, kCount> _renderersActive{true, true, true, true, true};
    Ref<BodySkin> _currentSkin;
};

} // namespace Korvane
