/*
 * Toggles the global freeze on each press and keeps the hit button's caption in step with it.
 * Enabling the gun sets its sprite at once and its caption a frame later; disabling resets both.
 */
#include "weapons/TimeGun.h"

#include "engine/async/Waits.h"
#include "engine/core/Log.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "foundation/time/GlobalFreezer.h"
#include "interface/controls/HitButtonSettings.h"

namespace Korvane {

namespace {
Task<> ShowCaptionNextFrame(Ref<TimeGun> gun) {
    Log::Info("Timegun enable");
    // Waiting a frame keeps a ResetText made during the enabling frame from wiping the caption.
    co_await DelayFrames(1);
    if (TimeGun* g = gun.get()) g->UpdateButtonText();
}
} // namespace

void TimeGun::OnEnable() {
    ShowCaptionNextFrame(Ref<TimeGun>(this)).Forget(this);
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck())
        button->OverrideSprite(_overrideSprite);
}

void TimeGun::OnDisable() {
    Log::Info("Timegun Disable");
    if (HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck()) {
        button->ResetSprite();
        button->ResetText();
    }
}

void TimeGun::HitStart() {
    if (FeedbackPlayer* player = _onHitPlayer.get()) player->Play();
    GlobalFreezer::ToggleFreeze();
    // Has to follow the toggle, since the caption is chosen from the freeze state at this moment.
    UpdateButtonText();
}

void TimeGun::UpdateButtonText() {
    HitButtonSettings* button = HitButtonSettings::GetInstanceWithCheck();
    if (!button) return;
    button->OverrideText(GlobalFreezer::IsFreezed() ? _overrideTextUnfreeze : _overrideTextFreeze);
}

} // namespace Korvane
