/*
 * Ties routines and named delayed calls to a component. Started routines are remembered through
 * weak references so they can be stopped together, while named calls go to the current world's
 * Scheduler with the component as owner.
 */
#include "engine/async/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (IsDestroyed() || !gameObject().activeInHierarchy()) {
        Log::Warning(
            fmt::format("A routine couldn't be started on '{}' because the object is inactive", name()));
        return {};
    }
    std::erase_if(_routines, [](auto& weak) { return weak.expired(); });
    RootPtr root = std::move(routine).Start(this);
    // Start has already run the first segment, so a routine that ended or threw there is destroyed
    // by now and gets an empty handle.
    if (!root || root->destroyed) return {};
    _routines.push_back(root);
    // The first segment may have deactivated the object; the routine stops with it.
    if (!gameObject().activeInHierarchy()) detail::Cancel(root);
    return RoutineHandle(root);
}

void Behaviour::StopRoutine(const RoutineHandle& routine) {
    if (auto root = routine._root.lock()) detail::Cancel(root);
}

void Behaviour::StopAllRoutines() {
    // Cancelling destroys coroutine frames, and destructors in them may call back into this
    // component, so the loop walks a list taken out of the member.
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto& weak : routines) {
        if (auto root = weak.lock()) detail::Cancel(root);
    }
}

void Behaviour::Invoke(std::string name, float seconds, std::function<void()> call) {
    Scheduler::Current().Invoke(*this, std::move(name), seconds, std::move(call));
}

void Behaviour::CancelInvoke(std::string_view name) {
    Scheduler::Current().CancelInvoke(*this, name);
}

void Behaviour::CancelInvoke() {
    Scheduler::Current().CancelInvokes(*this);
}

bool Behaviour::IsInvoking(std::string_view name) const {
    return Scheduler::Current().IsInvoking(*this, name);
}

} // namespace engine
