#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace engine {
class Transform;
}

namespace Korvane::Building {

// What the rest of the game sees of build mode: the one scene singleton (the last one to
// wake wins), its static entry points and its shared flags. The building tool itself
// (world/building/BuildingTool.h) derives from it; callers below it in the library order
// (item records, the picker, the quick bar, offers) reach it only through these.
class BTS_Controller : public engine::Component {
public:
    static BTS_Controller* Instance() { return _instance.get(); }

    // Camera-mode entry (the build button).
    static void EnableWIthCameraS() {
        if (BTS_Controller* controller = Instance()) controller->EnableWIthCamera();
    }
    // Chooses what to build (none: no preview); nothing happens without an instance.
    static void SetObjectS(const engine::Template* buildable) {
        if (BTS_Controller* controller = Instance()) controller->SetObject(buildable);
    }
    // Leaves build mode by disabling the instance.
    static void ExitS() {
        if (BTS_Controller* controller = Instance()) controller->Exit();
    }
    // True from the controller's enable to its disable.
    static bool IsFullEnabled() { return _isFullEnabled; }
    // True after a camera-mode entry, false after a modeless one; kept on exit.
    static bool IsEnabledWithCamera() { return _isEnabledWithCamera; }

    // Magnet snapping, read by every preview.
    static inline engine::Static<bool> IsMagnetEnabled{true};
    // Raised with the transform of every placed copy.
    static inline engine::Static<engine::Event<engine::Transform*>> OnBuild;

    virtual void EnableWIthCamera() = 0;
    virtual void SetObject(const engine::Template* buildable) = 0;
    virtual void Exit() = 0;

    // The buildable template chosen last.
    const engine::Template* currentObject() const { return _currentObject; }

protected:
    static inline engine::SingleInstance<BTS_Controller> _instance;
    static inline engine::Static<bool> _isFullEnabled{false};
    static inline engine::Static<bool> _isEnabledWithCamera{false};
    const engine::Template* _currentObject = nullptr;
};

} // namespace Korvane::Building
