/*
 * Ties an ultimate to the source that switches it on and off, and plays it. The source's activate
 * event runs Setup, which finds a controller among the parents and puts this ultimate in the slot;
 * the deactivate event runs Disable, which clears the slot through that controller. PlayUltimate
 * raises OnUltimatePlay first, then waits for the clip or the effect to end.
 */
#include "weapons/ultimates/Ultimate.h"

#include "engine/anim/AnimationState.h"
#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/feedback/FeedbackPlayer.h"
#include "foundation/objects/Signals.h"
#include "weapons/ultimates/UltimateControllerAbstract.h"

namespace Korvane {

void Ultimate::Awake() {
    // The source may still be unset here; CharacterUltimateController::SetUltimate assigns one
    // later and calls Subscribe itself.
    if (ActivateDeactivateWith) Subscribe();
}

void Ultimate::OnDestroy() {
    if (_isSubscribed) Unsubscribe();
}

void Ultimate::Subscribe() {
    auto* source = dynamic_cast<IActivatableDeactivatable*>(ActivateDeactivateWith.get());
    if (!source) {
        Log::Warning("The ultimate " + gameObject().name() + " has no source that activates and deactivates");
        return;
    }
    // The character controller calls Subscribe each time the ultimate is set. Without this check
    // the handlers would pile up and one activation would run Setup several times.
    for (const Subscription& s : _subscriptions)
        if (s.source.get() == ActivateDeactivateWith.get()) return;
    _subscriptions.push_back({ActivateDeactivateWith, source->OnActivate().Add(this, [this] { Setup(); }),
                              source->OnDeactivate().Add(this, [this] { Disable(); })});
    _isSubscribed = true;
}

void Ultimate::Unsubscribe() {
    for (Subscription& s : _subscriptions) {
        // A source that no longer resolves gives null here and is skipped; its entry is still
        // dropped by the clear below.
        if (auto* source = dynamic_cast<IActivatableDeactivatable*>(s.source.get())) {
            source->OnActivate().Remove(s.setup);
            source->OnDeactivate().Remove(s.disable);
        }
    }
    _subscriptions.clear();
    _isSubscribed = false;
}

void Ultimate::Setup() {
    _ultimateController = Ref<UltimateControllerAbstract>(GetComponentInParent<UltimateControllerAbstract>());
    if (UltimateControllerAbstract* controller = _ultimateController.get()) controller->SetUltimate(*this);
}

void Ultimate::Disable() {
    if (UltimateControllerAbstract* controller = _ultimateController.get()) controller->RemoveUltimate();
}

Task<> Ultimate::PlayUltimate(Ref<AnimationPlayer> mixer) {
    if (!_ultAnim.IsValid() || !mixer) {
        co_await PlayUltimate();
        co_return;
    }
    OnUltimatePlay.Invoke();
    if (FeedbackPlayer* player = _ultPlayer.get()) player->Play();
    ClipPtr clip = _ultAnim.clip;
    mixer->Play(_ultAnim, 0);
    for (;;) {
        // The mixer and the clip's state are looked up afresh each frame, as either can disappear
        // during the wait. Reaching normalized time 1 also ends the wait, so a looping clip counts
        // for one pass.
        AnimationPlayer* m = mixer.get();
        ClipState* state = m ? m->FindState(clip, 0) : nullptr;
        if (!state || !state->isPlaying() || state->normalizedTime() >= 1) break;
        co_await NextFrame{};
    }
    // Here the clip sets the length, so the effect is cut off with it; the overload without a
    // mixer lets the effect run out.
    if (FeedbackPlayer* player = _ultPlayer.get()) player->Stop();
}

Task<> Ultimate::PlayUltimate() {
    OnUltimatePlay.Invoke();
    FeedbackPlayer* player = _ultPlayer.get();
    if (!player) co_return;
    player->Play();
    // Held as a Ref rather than the raw pointer, so the loop ends if the player is destroyed
    // between frames.
    Ref<FeedbackPlayer> watched = _ultPlayer;
    while (watched && watched->isPlaying())
        co_await NextFrame{};
}

} // namespace Korvane
