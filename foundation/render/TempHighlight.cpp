/*
 * Enables an outline, waits and disables it again, resolving the reference anew after the wait
 * because the outline may be gone by then.
 */
#include "foundation/render/TempHighlight.h"

#include "engine/async/Waits.h"
#include "engine/render/OutlineHighlight.h"

void TempHighlight::EnableHighlight(float seconds) {
    StopAllRoutines();
    StartRoutine(Highlight(seconds));
}

engine::Routine TempHighlight::Highlight(float seconds) {
    if (engine::OutlineHighlight* outline = _highlight.get()) outline->SetEnabled(true);
    co_await engine::Seconds(seconds);
    if (engine::OutlineHighlight* outline = _highlight.get()) outline->SetEnabled(false);
}
