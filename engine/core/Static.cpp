#include "engine/core/Static.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void StaticResets::Register(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void StaticResets::RunAll() {
    for (size_t i = 0; i < Resets().size(); ++i)
        Resets()[i]();
}

} // namespace engine
