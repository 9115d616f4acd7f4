/*
 * Turns an exception that left game code into one error line and, if the owner is a component,
 * disables it. Fault checks the rethrow flag first, then gathers the message and readable type
 * name for the log. RethrowScope sets that shared static flag and puts it back when it ends.
 */
#include "engine/core/GameCode.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace engine {

namespace {
std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangled text comes from malloc, so std::free must release it; if demangling fails, the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // A file's own helper classes read better without it.
    constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    // Repeats because template arguments can carry the marker too.
    for (size_t at = name.find(kAnonymous); at != std::string::npos; at = name.find(kAnonymous))
        name.erase(at, kAnonymous.size());
    return name;
}

std::string Message(const std::exception_ptr& error) {
    try {
        // Rethrowing gives access to the exception's type; error must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}
} // namespace

void GameCode::Fault(const Object* owner, std::string_view step, std::exception_ptr error) {
    // Leaves before anything is logged or disabled; from Call's catch block it reaches Call's
    // caller.
    if (_rethrow) std::rethrow_exception(error);
    const std::string message = Message(error);
    auto* component = dynamic_cast<const Component*>(owner);
    if (!component) {
        if (owner) {
            Log::Error(fmt::format("{} of '{}' ({}) threw: {}", step, owner->name(), TypeName(typeid(*owner)),
                                   message));
        } else {
            Log::Error(fmt::format("{} threw: {}", step, message));
        }
        return;
    }
    Log::Error(fmt::format("{} of '{}' ({}) threw: {}; the component is disabled", step, component->name(),
                           TypeName(typeid(*component)), message));
    // A component on its way out is not disabled again (its OnDisable may be what threw).
    if (component->IsDestroyed() || !component->enabled()) return;
    const_cast<Component*>(component)->SetEnabled(false);
}

GameCode::RethrowScope::RethrowScope() : _previous(_rethrow) {
    _rethrow = true;
}

GameCode::RethrowScope::~RethrowScope() {
    // Restores the saved value, not false, so ending an inner scope keeps an outer one in force.
    _rethrow = _previous;
}

} // namespace engine
