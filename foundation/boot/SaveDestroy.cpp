/*
 * Records an object's destruction in Prefs under its _saveId, and destroys the object again
 * whenever it wakes with that record present.
 */
#include "foundation/boot/SaveDestroy.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"

using namespace engine;

void SaveDestroy::DestroyThis() {
    Object::Destroy(gameObject());
}

void SaveDestroy::Awake() {
    if (Prefs::GetInt(_saveId, 0) == 1) Object::Destroy(gameObject());
}

void SaveDestroy::OnDestroy() {
    Prefs::SetInt(_saveId, 1);
}
