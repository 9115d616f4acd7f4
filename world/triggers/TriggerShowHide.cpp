/*
 * Passes entries and exits on the character layer on to the targets. Colliders are not counted:
 * each entry calls Show again, and the first exit calls Hide.
 */
#include "world/triggers/TriggerShowHide.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

using namespace engine;

void TriggerShowHide::OnTriggerEnter(Collider& other) {
    if (other.gameObject().layer() != kCharacterLayer) return;
    for (const Ref<Object>& target : Targets)
        if (auto* showHide = dynamic_cast<IShowHide*>(target.get())) showHide->Show();
}

void TriggerShowHide::OnTriggerExit(Collider& other) {
    if (other.gameObject().layer() != kCharacterLayer) return;
    for (const Ref<Object>& target : Targets)
        if (auto* showHide = dynamic_cast<IShowHide*>(target.get())) showHide->Hide();
}
