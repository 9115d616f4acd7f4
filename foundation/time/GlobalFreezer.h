#pragma once

#include "engine/async/Task.h"
#include "engine/core/Event.h"
#include "engine/core/Static.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

// The world freeze: every rigid body outside the character layer becomes kinematic
// and gets its earlier flag back on unfreeze. The time scale is left alone, so the
// player keeps moving while the world stands still.
class GlobalFreezer {
public:
    struct RbUnfreezeData {
        bool IsKinematic = false;
    };

    static bool IsFreezed() { return _isFreezed; }
    static inline engine::Static<engine::Event<>> OnFreeze;
    static inline engine::Static<engine::Event<>> OnUnfreeze;

    static void FreezeShortcutS();
    static void UnfreezeS();
    static void ToggleFreeze();
    // While frozen: what the unfreeze gives `body` back (a body a tool let go of during the
    // freeze must not stay kinematic). Does nothing while the world runs.
    static void SetUnfreezeData(engine::Rigidbody& body, RbUnfreezeData data);

    static constexpr int kCharacterLayer = 8;

    // The body the player controls now, which a freeze leaves dynamic. The player's side
    // names it whenever control moves (the freezer knows nothing of the player).
    static void SetPlayerBody(engine::Rigidbody* body) { _playerBody = engine::Ref<engine::Rigidbody>(body); }
    static engine::Rigidbody* PlayerBody() { return _playerBody.get().get(); }

private:
    static engine::Task<> Freeze();

    static inline engine::Static<bool> _isFreezed{false};
    static inline engine::Static<engine::Ref<engine::Rigidbody>> _playerBody;
    // The bodies the last freeze changed, each with its flag from before it.
    static inline engine::Static<std::vector<std::pair<engine::Ref<engine::Rigidbody>, RbUnfreezeData>>>
        _rbDataMap;
};
