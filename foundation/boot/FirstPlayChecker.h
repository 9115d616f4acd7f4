/*
 * Holds the launch flags as static state, so callers need no component to read them; until Awake
 * has run they give the defaults, first play true and second play false.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Static.h"

// Launch-count flags: the first and second launch of the installation.
class FirstPlayChecker : public engine::Component {
public:
    static bool IsFirstPlay() { return _isFirstPlay; }
    static void SetIsFirstPlay(bool value) { _isFirstPlay = value; }
    static bool IsSecondPlay() { return _isSecondPlay; }
    static void SetIsSecondPlay(bool value) { _isSecondPlay = value; }

    void Awake() override;

private:
    static inline engine::Static<bool> _isFirstPlay{true};
    static inline engine::Static<bool> _isSecondPlay{false};
};
