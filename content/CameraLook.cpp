/*
 * Sets how close the camera arms under the rig may be pulled in, then gives the rendering camera a
 * fade that measures its distance to the character's capsule and acts on the renderers under the
 * rig.
 */
#include "content/CameraLook.h"

#include "character/player/CharacterController.h"
#include "engine/camera/CameraTargetFade.h"
#include "engine/camera/ThirdPersonFollow.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

#include <vector>

namespace content {

using namespace engine;

void FitCamerasToBody(Camera& camera, VirtualCameraBase& cameraRig, Korvane::CharacterController& character,
                      Transform& rig) {
    std::vector<ThirdPersonFollow*> arms;
    cameraRig.gameObject().GetComponentsInChildren<ThirdPersonFollow>(arms, true);
    for (ThirdPersonFollow* arm : arms)
        arm->avoidObstacles.minimumDistance = 0.5f; // the follow point is in the head

    auto& fade = camera.gameObject().AddComponent<CameraTargetFade>();
    fade.body = Ref<Transform>(&character.transform());
    // The capsule's size is copied once, so a later change to the collider does not reach the
    // fade; without a capsule the fade keeps its own defaults.
    if (auto* capsule = character.GetComponent<CapsuleCollider>()) {
        fade.bodyCenter = capsule->center();
        fade.bodyRadius = capsule->radius();
        fade.bodyHeight = capsule->height();
    }
    fade.renderersRoot = Ref<Transform>(&rig);
}

} // namespace content
