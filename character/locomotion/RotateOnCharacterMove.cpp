/*
 * Adds up angles per call and writes them as the whole local rotation, without scaling by frame
 * time.
 */
#include "character/locomotion/RotateOnCharacterMove.h"

#include "engine/core/Transform.h"

using namespace engine;

void RotateOnCharacterMove::Awake() {
    _t = Ref<Transform>(&transform());
}

void RotateOnCharacterMove::Rotate(float moveSpeed) {
    _eulerAngles += _rotationSpeed * moveSpeed;
    if (_t) _t->SetLocalEulerAngles(_eulerAngles);
}
