/*
 * Makes a group of child cameras behave as one. UpdateCameraState gets the child from
 * ChooseCurrentCamera, which subclasses can replace, blends from the former child and stores the
 * result as the manager's own state. HighestPriority is also what CameraBrain uses to rank the
 * top-level cameras.
 */
#include "engine/camera/CameraManager.h"

#include "engine/core/GameObject.h"

namespace engine {

VirtualCameraBase* HighestPriority(const std::vector<VirtualCameraBase*>& cameras) {
    VirtualCameraBase* best = nullptr;
    for (VirtualCameraBase* camera : cameras) {
        // A later activation wins a tie: of priority 10 with sequence 3, priority 10 with sequence
        // 5 and priority 5 with sequence 9, the second is chosen. An empty list gives null.
        if (!best || camera->priority() > best->priority() ||
            (camera->priority() == best->priority() &&
             camera->activationSequence() > best->activationSequence()))
            best = camera;
    }
    return best;
}

std::vector<VirtualCameraBase*> CameraManager::ChildCameras() const {
    std::vector<VirtualCameraBase*> result;
    for (Transform* child : transform().children()) {
        // Only direct children are searched, and one child object can contribute several cameras.
        if (!child->gameObject().activeInHierarchy()) continue;
        std::vector<VirtualCameraBase*> cameras;
        child->gameObject().GetComponents(cameras);
        for (VirtualCameraBase* camera : cameras) {
            if (camera->isActiveAndEnabled()) result.push_back(camera);
        }
    }
    return result;
}

bool CameraManager::IsLiveChild(const VirtualCameraBase& camera) const {
    if (_liveChild.get() == &camera) return true;
    return _blend && _blend->from.get() == &camera;
}

VirtualCameraBase* CameraManager::ChooseCurrentCamera(const Vector3&, float) {
    return HighestPriority(ChildCameras());
}

void CameraManager::UpdateCameraState(const Vector3& worldUp, float deltaTime) {
    VirtualCameraBase* previous = _liveChild.get();
    VirtualCameraBase* next = ChooseCurrentCamera(worldUp, deltaTime);
    if (next != previous) {
        // A negative deltaTime means there is no previous frame to blend from, so the switch is a
        // cut.
        if (previous && next && deltaTime >= 0 && !defaultBlend.isCut()) {
            CameraBlend blend;
            if (_blend) {
                // The manager's state is written at the end of this method, so here it still holds
                // the previous blended result and the view does not jump.
                blend.fromState = state();
            } else {
                blend.from = previous;
                blend.fromState = previous->state();
            }
            blend.to = next;
            blend.definition = defaultBlend;
            _blend = blend;
        } else {
            _blend.reset();
        }
        if (next) next->OnTransitionFromCamera(previous, worldUp, deltaTime);
        _liveChild = next;
    }
    if (!next) return;
    next->UpdateCameraStateOnce(worldUp, deltaTime);
    CameraState result = next->state();
    if (_blend) {
        // A negative step counts as zero, so a running blend never goes backwards.
        _blend->timeInBlend += deltaTime < 0 ? 0 : deltaTime;
        VirtualCameraBase* from = _blend->from.get();
        if (from && from != next) {
            from->UpdateCameraStateOnce(worldUp, deltaTime);
            _blend->fromState = from->state();
        }
        if (_blend->isComplete())
            _blend.reset();
        else
            result = CameraState::Lerp(_blend->fromState, result, _blend->weight());
    }
    mutableState() = result;
}

} // namespace engine
