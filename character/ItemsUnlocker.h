#pragma once

#include "engine/core/Component.h"
#include "engine/core/Static.h"
#include "foundation/Korvane.h"

namespace Korvane {

// The unlock list: remembers the item identifiers unlocked through rewards. It lives
// on the application-initializer template; the first one to wake wins.
class ItemsUnlocker : public Component {
public:
    static ItemsUnlocker* Instance() { return _instance.get().get(); }

    void Awake() override;

private:
    static inline Static<Ref<ItemsUnlocker>> _instance;
};

} // namespace Korvane
