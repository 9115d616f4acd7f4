#pragma once

// The small start-up components of the boot and game scenes.

#include "engine/async/Behaviour.h"
#include "engine/camera/InputAxisController.h"
#include "engine/core/Scene.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

#include <string>
#include <vector>

// Loads "GameScene" 0.1 s after it starts.
class PC_Boot : public engine::Behaviour {
public:
    void Start() override;

private:
    engine::Routine Boot();
};

// Launch-count flags: the first and second launch of the installation.
class FirstPlayChecker : public engine::Component {
public:
    static bool IsFirstPlay() { return _isFirstPlay; }
    static void SetIsFirstPlay(bool value) { _isFirstPlay = value; }
    static bool IsSecondPlay() { return _isSecondPlay; }
    static void SetIsSecondPlay(bool value) { _isSecondPlay = value; }

    void Awake() override;

private:
    static inline engine::Static<bool> _isFirstPlay{true};
    static inline engine::Static<bool> _isSecondPlay{false};
};

// A one-shot scene object: once destroyed, it stays destroyed on every later load,
// also in later runs.
class SaveDestroy : public engine::Component {
public:
    std::string _saveId;
    void DestroyThis();
    void Awake() override;
    void OnDestroy() override;
};

// Turns the desktop's screen saver off while the game runs.
class DisableSleep : public engine::Component {
public:
    void Start() override;
};

class IInitable {
public:
    virtual ~IInitable() = default;
    virtual void Init() = 0;
};

// Calls Init on each of its objects when it wakes.
class InitableCaller : public engine::Component {
public:
    std::vector<engine::Ref<engine::Object>> _initables;
    void Awake() override;
};

// A placeholder scenes may carry.
class IniterForStatic : public engine::Component {};

namespace Korvane {

// Loads the resources scene next to the game scene and, on the first entry,
// makes the application singletons.
class GameSceneManager : public Component {
public:
    std::string _resourcesSceneName = "ResourcesScene";
    const Template* _appInitializers = nullptr;
    void Awake() override;
};

} // namespace Korvane

// Sets the frame's loop up when it starts: the default loop, or the default with the
// particle update moved from before to after the late update.
class ChangePlayerLoop : public engine::Component {
public:
    bool defaultLoop = true;
    void Start() override;
};

// Keeps the camera input-axis controllers of the character's and the titan's cameras.
class PC_Controls : public engine::Component {
public:
    engine::Ref<engine::GameObject> _virtualCamera;
    engine::Ref<engine::GameObject> _virtualCameraTitan;

    engine::InputAxisController* pov() const { return _pov.get(); }
    engine::InputAxisController* povTitan() const { return _povTitan.get(); }

    void Start() override;

private:
    engine::Ref<engine::InputAxisController> _pov;
    engine::Ref<engine::InputAxisController> _povTitan;
};
