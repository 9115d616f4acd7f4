// The input action asset: read, then enabled against a keyboard, a mouse, a gamepad and a touch
// screen (which resolves every binding path, interaction and processor it names), driven for two
// frames with everything it binds pressed and released, and disabled again.

#include "engine/core/World.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "fuzz/FuzzSupport.h"

#include <memory>

using namespace engine;

namespace {

World* world = nullptr;

void Press(InputActionAsset& asset, float value) {
    InputSystem& system = InputSystem::Current();
    for (InputAction* action : asset.actions()) {
        for (const InputBinding& binding : action->bindings()) {
            for (InputControl* control : system.FindControls(binding.path)) {
                if (control->dimensions() == 2) {
                    system.QueueValue(*control, Vector2{value, -value});
                } else {
                    system.QueueValue(*control, value);
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Korvane::fuzz::QuietLog();
    // One world for the whole run: making one per input would measure the world, not the reader.
    world = new World();
    for (const char* layout : {"Keyboard", "Mouse", "Gamepad", "Touchscreen"})
        InputSystem::Current().AddDevice(layout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<InputActionAsset> asset;
    try {
        asset = InputActionAsset::FromJson(Korvane::fuzz::Text(data, size), "fuzz");
    } catch (const InputAssetError&) {
        return 0;
    }
    KORVANE_FUZZ_CHECK(asset != nullptr);
    asset->Enable();
    Press(*asset, 1.0f);
    world->Frame(1.0f / 60.0f);
    Press(*asset, 0.0f);
    world->Frame(1.0f / 60.0f);
    asset->Disable();
    KORVANE_FUZZ_CHECK(!asset->enabled());
    return 0;
}
