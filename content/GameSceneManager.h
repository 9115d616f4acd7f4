#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "foundation/Korvane.h"

#include <string>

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
