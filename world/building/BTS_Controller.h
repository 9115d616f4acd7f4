#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Static.h"

namespace Korvane::Building {

// Build mode: one per scene, reached through its static entry points (the last one to wake
// wins). The component is enabled only while build mode runs.
class BTS_Controller : public engine::Component {
public:
    static BTS_Controller* Instance() { return _instance.get(); }

    // Chooses what to build (none clears the choice); nothing happens without an instance.
    static void SetObjectS(const engine::Template* buildable);
    // Leaves build mode by disabling the instance.
    static void ExitS();

    // After an object was placed, with the placed object's transform.
    static inline engine::Static<engine::Event<engine::Transform&>> OnBuild;

    void SetObject(const engine::Template* buildable);
    void Exit();

    // The buildable template chosen last.
    const engine::Template* currentObject() const { return _currentObject; }

    void Awake() override;

private:
    static inline engine::SingleInstance<BTS_Controller> _instance;
    const engine::Template* _currentObject = nullptr;
};

} // namespace Korvane::Building
