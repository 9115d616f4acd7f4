/*
 * Initialises the listed objects in list order at Awake; an entry that is no IInitable is logged
 * and does not stop the rest.
 */
#include "foundation/boot/InitableCaller.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

using namespace engine;

void InitableCaller::Awake() {
    for (auto& entry : _initables) {
        auto* initable = dynamic_cast<IInitable*>(entry.get());
        if (!initable) {
            Log::Error(fmt::format("InitableCaller on '{}': an entry does not implement IInitable", name()));
            continue;
        }
        initable->Init();
    }
}
