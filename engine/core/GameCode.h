#pragma once

#include <exception>
#include <string_view>
#include <utility>

namespace engine {

class Object;

// The one rule for an exception that leaves game code the engine called (a frame or
// lifecycle step, a delayed call, a contact, an event handler): one error line naming the
// object, the component and the message, that component is disabled, and the frame goes
// on. A faulty object fails alone instead of ending the game. Tests that want the
// exception itself ask for it with RethrowScope.
class GameCode {
public:
    // Runs `call`, made on behalf of `owner` (the component whose step it is, or the owner
    // of a handler; may be null) at the step named `step`. False when it threw.
    template <class F>
    static bool Call(const Object* owner, std::string_view step, F&& call) {
        try {
            std::forward<F>(call)();
            return true;
        } catch (...) {
            Fault(owner, step, std::current_exception());
            return false;
        }
    }
    // Applies the rule to an exception already caught.
    static void Fault(const Object* owner, std::string_view step, std::exception_ptr error);

    // While one lives, exceptions from game code pass through the engine untouched.
    class RethrowScope {
    public:
        RethrowScope();
        ~RethrowScope();
        RethrowScope(const RethrowScope&) = delete;
        RethrowScope& operator=(const RethrowScope&) = delete;

    private:
        bool _previous;
    };

private:
    static inline bool _rethrow = false;
};

} // namespace engine
