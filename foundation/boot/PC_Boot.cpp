/*
 * Waits a tenth of a second in a routine, then replaces the current scene with the game scene.
 */
#include "foundation/boot/PC_Boot.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

using namespace engine;

void PC_Boot::Start() {
    StartRoutine(Boot());
}

Routine PC_Boot::Boot() {
    co_await Seconds(0.1);
    World::Current().LoadScene("GameScene", LoadSceneMode::Single);
}
