#pragma once

#include "engine/core/Log.h"
#include "engine/core/Static.h"

#include <string_view>

// A static entry point called before its scene object woke: said once per run, then quiet.
inline void WarnOnce(engine::Static<bool>& said, std::string_view text) {
    if (said.get()) return;
    said = true;
    engine::Log::Warning(text);
}
