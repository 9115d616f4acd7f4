/*
 * Installs two callbacks on the window options that turn pointer capture and the quit prompt into
 * input and time-scale changes. Both keep a raw pointer to the world, so the world must outlive
 * them.
 */
#include "content/WindowPlay.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/WindowRunner.h"
#include "foundation/time/TimescaleController.h"

namespace content {

void ConnectWindowPlay(engine::World& world, engine::WindowOptions& options) {
    engine::World* w = &world;
    options.onPointerCapture = [w](bool captured) {
        w->System<engine::InputSystem>().SetGroupResting("KM", !captured);
    };
    options.onQuitPrompt = [w](bool open) {
        if (open)
            TimescaleController::AddOverrideS(0);
        else
            TimescaleController::RemoveOverrideS(0);
        w->System<engine::InputSystem>().SetBlocked(open);
    };
}

} // namespace content
