#include "foundation/input/InputProvider.h"

#include "engine/core/Static.h"

#include <memory>

namespace Korvane {
namespace {

engine::Static<std::unique_ptr<Korvane::GameControls>> shared;

} // namespace

Korvane::GameControls& InputProvider::GameControls() {
    if (!shared.get()) {
        auto controls = std::make_unique<Korvane::GameControls>();
        controls->Enable();
        shared = std::move(controls);
    }
    return *shared.get();
}

bool InputProvider::HasGameControls() {
    return shared.get() != nullptr;
}

} // namespace Korvane
