#pragma once

namespace engine {
class Camera;
class Transform;
class VirtualCameraBase;
} // namespace engine

namespace Korvane {
class CharacterController;
}

namespace content {

// How the player's cameras treat its body: pulled in by a wall, they keep out of the body
// (rising over it when there is no room behind), and the body fades as the real camera
// comes close to it.
void FitCamerasToBody(engine::Camera& camera, engine::VirtualCameraBase& cameraRig,
                      Korvane::CharacterController& character, engine::Transform& rig);

} // namespace content
