/*
 * Keeps a process-wide list of reset callbacks whose indices serve as ids, and runs them in
 * registration order.
 */
#include "engine/core/Static.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    // Built on first use, so statics initialised in other translation units can already register
    // here.
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

size_t StaticResets::Register(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return Resets().size() - 1;
}

void StaticResets::Unregister(size_t id) {
    // The slot stays (ids are indices), empty.
    if (id < Resets().size()) Resets()[id] = nullptr;
}

void StaticResets::RunAll() {
    for (size_t i = 0; i < Resets().size(); ++i) {
        if (Resets()[i]) Resets()[i]();
    }
}

} // namespace engine
