#include "foundation/input/InputProvider.h"

#include "engine/core/Static.h"

#include <memory>

namespace Korvane {
namespace {

engine::Static<std::unique_ptr<Korvane::GameControls>> shared;
// Every shared instance made gets a new number; 0 while there is none. The count itself
// outlives the worlds, so a hold from an earlier run never matches a later instance.
uint64_t made = 0;
engine::Static<uint64_t> liveGeneration{uint64_t{0}};

} // namespace

Korvane::GameControls& InputProvider::GameControls() {
    if (!shared.get()) {
        auto controls = std::make_unique<Korvane::GameControls>();
        controls->Enable();
        shared = std::move(controls);
        liveGeneration = ++made;
    }
    return *shared.get();
}

bool InputProvider::HasGameControls() {
    return shared.get() != nullptr;
}

GameControlsRef GameControlsRef::Current() {
    InputProvider::GameControls();
    return GameControlsRef(liveGeneration.get());
}

Korvane::GameControls* GameControlsRef::get() const {
    if (_generation == 0 || _generation != liveGeneration.get()) return nullptr;
    return shared.get().get();
}

} // namespace Korvane
