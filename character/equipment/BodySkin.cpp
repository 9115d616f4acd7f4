/*
 * Puts an outfit onto a skin's skeleton and takes it off again. Enabling hands the outfit to the
 * controller above it; Show then remembers that controller and its bone source, binds the meshes
 * and fills the slots, and Hide uses the remembered controller to undo this. Bones are matched by
 * name for the rigid parts, which are moved out of the outfit's hierarchy.
 */
#include "character/equipment/BodySkin.h"

#include "character/equipment/CharRenderersController.h"
#include "character/equipment/Extensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"

#include <fmt/format.h>

namespace Korvane {

void BodySkin::OnEnable() {
    StartRoutine(ShowNextFrame());
}

Routine BodySkin::ShowNextFrame() {
    co_await NextFrame{};
    // The controller is looked up after the wait, so a parent assigned during the enabling frame
    // is taken into account.
    auto* controller = GetComponentInParent<CharRenderersController>();
    if (!controller) {
        Log::Warning(fmt::format("{}: the outfit has no CharRenderersController above it and is not shown",
                                 gameObject().name()));
        co_return;
    }
    controller->ReplaceCurrentSkin(this);
}

void BodySkin::Bind(SkinnedMeshRenderer& renderer) const {
    const SkinnedMeshRenderer* source = _sourceRenderer.get();
    // Without a source the mesh keeps its own bones, yet Show still puts it into its slot.
    if (!source) return;
    if (_fastCopy)
        Extensions::FastCopyBonesFrom(renderer, *source);
    else
        Extensions::CopyBonesFrom(renderer, *source);
}

void BodySkin::Show(CharRenderersController& controller) {
    _charRenderersController = Ref<CharRenderersController>(&controller);
    _sourceRenderer = Ref<SkinnedMeshRenderer>(controller.GetSkinnedMesh());
    if (!_sourceRenderer)
        Log::Warning(
            fmt::format("{}: the skin has no left-arm mesh to take bones from; the outfit keeps its own",
                        gameObject().name()));
    for (const RendererMap& entry : _replaceRenderers) {
        SkinnedMeshRenderer* renderer = entry.Renderer.get();
        if (!renderer) continue;
        // Binding comes first, so the mesh already follows the skin's bones when the controller
        // receives it.
        Bind(*renderer);
        controller.ReplaceElement(entry.Element, renderer);
    }
    for (const RendererMap& entry : _additionalRenderers) {
        SkinnedMeshRenderer* renderer = entry.Renderer.get();
        if (!renderer) continue;
        Bind(*renderer);
        controller.SetAdditionalRenderer(entry.Element, renderer);
    }
    if (_sourceRenderer && !_notSkinnedElements.empty())
        AttachNotSkinned(*_sourceRenderer, _notSkinnedElements);
}

void BodySkin::Hide() {
    CharRenderersController* controller = _charRenderersController.get();
    for (const RendererMap& entry : _replaceRenderers) {
        if (controller) controller->ResetBaseElement(entry.Element);
        // Runs even when the controller is gone, so the outfit's meshes are switched off in either
        // case.
        if (SkinnedMeshRenderer* renderer = entry.Renderer.get()) renderer->SetEnabled(false);
    }
    for (const RendererMap& entry : _additionalRenderers) {
        if (controller) controller->RemoveAdditionalRenderer(entry.Element, false);
        if (SkinnedMeshRenderer* renderer = entry.Renderer.get()) renderer->SetEnabled(false);
    }
    for (const Ref<Transform>& element : _notSkinnedElements) {
        // Show moved these parts under the skin's bones, so they would not disappear with the
        // outfit's own object and have to be destroyed one by one.
        if (Transform* t = element.get()) Object::Destroy(&t->gameObject());
    }
}

void BodySkin::AttachNotSkinned(const SkinnedMeshRenderer& source,
                                const std::vector<Ref<Transform>>& elements) {
    const Extensions::BoneMap map = Extensions::GetBoneMap(source);
    for (const Ref<Transform>& element : elements) {
        Transform* t = element.get();
        if (!t) continue;
        Transform* parent = t->parent();
        auto found = parent ? map.find(parent->gameObject().name()) : map.end();
        // An element without a parent has no bone name to look for and is deactivated as well.
        if (found == map.end()) {
            t->gameObject().SetActive(false);
            continue;
        }
        // Passing false keeps the local position: a part 0.1 above its old bone sits 0.1 above the
        // skin's bone of the same name.
        t->SetParent(found->second, false);
    }
}

} // namespace Korvane
