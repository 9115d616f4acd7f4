#include "interface/inventory/FastSelectorPanel.h"

#include "engine/core/GameObject.h"

using namespace engine;

void FastSelectorPanel::Awake() {
    if (FastSelectorPanel* first = Instance(); first && first != this) {
        Object::Destroy(gameObject());
        return;
    }
    _instance = Ref<FastSelectorPanel>(this);
}
