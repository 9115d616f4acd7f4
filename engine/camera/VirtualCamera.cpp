/*
 * Rebuilds the camera state each frame by running the enabled stages in order over the transform's
 * pose. As the result is written back to the transform, the next frame starts from it.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraStage.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

void VirtualCamera::UpdateCameraState(const Vector3& worldUp, float deltaTime) {
    CameraState& state = mutableState();
    // Clears what stages wrote last frame, such as orientationCorrection.
    state = CameraState{};
    state.rawPosition = transform().position();
    state.rawOrientation = transform().rotation();
    state.lens = lens;
    state.referenceUp = worldUp;

    std::vector<CameraStage*> stages;
    GetComponents(stages);
    std::erase_if(stages, [](CameraStage* s) { return !s->enabled(); });
    // Stable, so stages of the same kind keep their component order.
    std::stable_sort(stages.begin(), stages.end(),
                     [](CameraStage* a, CameraStage* b) { return a->stage() < b->stage(); });
    for (CameraStage* stage : stages)
        stage->MutateCameraState(state, deltaTime);
    // A second pass, so each stage here sees the state after all of them have changed it.
    for (CameraStage* stage : stages)
        stage->PostPipeline(state, deltaTime);
    transform().SetPositionAndRotation(state.rawPosition, state.rawOrientation);
}

} // namespace engine
