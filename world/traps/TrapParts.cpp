/*
 * Moves decorative parts every frame. The chain and the block ease towards one end and flip
 * isRight just short of it, because an eased value slows down and may never reach the end itself.
 */
#include "world/traps/TrapParts.h"

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

void TrapChainPart::Update() {
    transform().SetLocalRotation(Quaternion::Euler(rotation, 0, 0));
    const float t = Mathf::Clamp01(Time::deltaTime() * kSpeed);
    if (isRight) {
        rotation = Mathf::Lerp(rotation, edge, t);
        // With edge 45 the chain turns at 42 and at -42.
        if (rotation >= edge - 3) isRight = false;
    } else {
        rotation = Mathf::Lerp(rotation, -edge, t);
        if (rotation <= 3 - edge) isRight = true;
    }
}

void TrapMovingPart::Update() {
    transform().SetLocalPosition(Vector3(xx, transform().localPosition().y, 0));
    const float t = Mathf::Clamp01(Time::deltaTime() * kSpeed);
    if (isRight) {
        // Here isRight means moving towards the negative edge.
        xx = Mathf::Lerp(xx, xNegativeEdge, t);
        if (xx <= xNegativeEdge + 0.05f) isRight = false;
    } else {
        xx = Mathf::Lerp(xx, xPositiveEdge, t);
        if (xx >= xPositiveEdge - 0.05f) isRight = true;
    }
}

void TrapRotatingPart::Update() {
    if (!isLocal) {
        // This adds to the present rotation, while the local branch below overwrites it with an
        // angle it keeps itself.
        transform().Rotate(Vector3::up * (Time::deltaTime() * _rotationSpeed));
        return;
    }
    transform().SetLocalRotation(Quaternion::Euler(localRotation, 0, 0));
    localRotation += Time::deltaTime() * _rotationSpeed;
}
