#include "interface/inventory/FastSelectorPanel.h"

#include "engine/core/GameObject.h"

using namespace engine;

void FastSelectorPanel::Awake() {
    if (!_instance.KeepFirst(*this)) {
        Object::Destroy(gameObject());
        return;
    }
}
