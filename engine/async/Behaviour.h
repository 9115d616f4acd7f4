#pragma once

#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/async/Waits.h"
#include "engine/core/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What StartRoutine returns and StopRoutine takes.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(const RootPtr& root) : _root(root) {}
    bool running() const {
        auto root = _root.lock();
        return root && !root->Dead() && !root->destroyed;
    }
    explicit operator bool() const { return running(); }

private:
    friend class Behaviour;
    std::weak_ptr<CoroutineRoot> _root;
};

// A component that owns routines and delayed calls. Routines run synchronously to
// their first wait and stop when the object is deactivated or destroyed, not when
// the component is disabled.
class Behaviour : public Component {
public:
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    // A named call after `seconds` of scaled time; it survives deactivation and is
    // dropped when the component is destroyed.
    void Invoke(std::string name, float seconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

protected:
    void StopTimedWork() override { StopAllRoutines(); }

private:
    std::vector<std::weak_ptr<CoroutineRoot>> _routines;
};

} // namespace engine
