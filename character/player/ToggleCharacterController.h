#pragma once

#include "engine/core/Component.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

namespace engine {
class Rigidbody;
class VirtualCameraBase;
} // namespace engine

namespace Korvane {

class CharacterInput;
class CharRenderersController;
class PlayerTP;

// Hands the player's control between the character and whatever takes it over (a titan,
// the turret, the build camera) and back: the character's input, its body, its follow
// camera, the quick weapon bar and the default on-screen controls. The last one to wake wins.
class ToggleCharacterController : public Component {
public:
    // Both are switched together.
    Ref<CharacterInput> _userController;
    Ref<CharacterInput> _charInput;
    Ref<CharRenderersController> _charRendererController;
    // The character's body; its object is the character root that is switched off.
    Ref<Rigidbody> _charRigidbody;
    Ref<PlayerTP> _playerTP;
    // The character's follow camera.
    Ref<VirtualCameraBase> _vCam;

    static ToggleCharacterController* Instance() { return _instance.get(); }
    // Where the build camera starts; nullptr without an instance or a camera.
    static Transform* GetCharacterCameraT();
    static void EnableCharacterS(Transform* target);
    static void EnableCharacterS();

    void DisableCharacterInput();
    void EnableCharacterInput();
    void DisableCharacter();
    // Back to the character: marked as the controlled body again and teleported to `target`.
    void EnableCharacter(Transform* target);
    void EnableCharacter();
    // Boarding: the character goes, and `activatable` (a titan) is activated; not while the
    // player is dead.
    void DisableCharacterAndActivate(GameObject* activatable);

    void Awake() override;

private:
    void SetQuickBarAndControls(bool shown);
    void SetInputs(bool enabled);
    void SetCharacterObjects(bool active);

    static inline SingleInstance<ToggleCharacterController> _instance;
};

} // namespace Korvane
