/*
 * Stops the world by making rigid bodies kinematic and recording each one's earlier flag in a
 * shared list. Freeze fills the list, SetUnfreezeData may change or add entries while the freeze
 * lasts, and UnfreezeS writes them back to the bodies before it tells the listeners.
 */
#include "foundation/time/GlobalFreezer.h"

#include "engine/async/Waits.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
void KeepPlayerDynamic() {
    if (Rigidbody* player = GlobalFreezer::PlayerBody()) player->SetKinematic(false);
}
} // namespace

void GlobalFreezer::FreezeShortcutS() {
    Freeze().Forget();
}

Task<> GlobalFreezer::Freeze() {
    if (_isFreezed) co_return;
    auto& map = _rbDataMap.get();
    map.clear();
    std::vector<Rigidbody*> bodies;
    World::Current().FindObjectsOfType(bodies);
    for (Rigidbody* body : bodies) {
        if (body->gameObject().layer() == kCharacterLayer) continue;
        map.emplace_back(Ref<Rigidbody>(body), RbUnfreezeData{body->isKinematic()});
        body->SetKinematic(true);
    }
    // Listeners of OnFreeze still see IsFreezed false.
    OnFreeze->Invoke();
    _isFreezed = true;
    // Comes after the loop, which also makes the player's body kinematic when that body lies
    // outside the character layer.
    KeepPlayerDynamic();
    co_await Delay(100, DelayType::Realtime);
}

void GlobalFreezer::UnfreezeS() {
    _isFreezed = false;
    for (auto& [body, data] : _rbDataMap.get()) {
        if (body) body->SetKinematic(data.IsKinematic);
    }
    // Comes after the restore, so the player's body ends up dynamic whatever flag was recorded for
    // it.
    KeepPlayerDynamic();
    OnUnfreeze->Invoke();
}

void GlobalFreezer::SetUnfreezeData(Rigidbody& body, RbUnfreezeData data) {
    if (!_isFreezed) return;
    for (auto& [recorded, old] : _rbDataMap.get()) {
        if (recorded.get() == &body) {
            old = data;
            return;
        }
    }
    _rbDataMap->emplace_back(Ref<Rigidbody>(&body), data);
}

void GlobalFreezer::ToggleFreeze() {
    if (_isFreezed) {
        UnfreezeS();
    } else {
        FreezeShortcutS();
    }
}
