/*
 * Enabling a piece detaches it and starts a timed flight, which ends in a hidden return to the
 * parent or in destruction. The local pose saved in Awake makes that return exact.
 */
#include "actors/bots/BotTreyPart.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

using namespace engine;

void BotTreyPart::Awake() {
    _localPosition = transform().localPosition();
    _localRotation = transform().localRotation();
    _localScale = transform().localScale();
    _captured = true;
}

void BotTreyPart::OnEnable() {
    transform().SetParent(nullptr, true);
    FlyThenReturn(++_flight).Forget(this);
}

Task<> BotTreyPart::FlyThenReturn(int flight) {
    co_await Delay(Random::Range(5000, 6000));
    // A later enable raised the counter, so this older timer must not cut the newer flight short.
    if (flight != _flight) co_return;
    if (!_parent) {
        Object::Destroy(gameObject());
        co_return;
    }
    gameObject().SetActive(false);
    Reconnect();
}

void BotTreyPart::Reconnect() {
    transform().SetParent(_parent.get(), false);
    // A part that never flew still holds its authored values.
    if (!_captured) return;
    // Set after the parent, since these values are relative to it.
    transform().SetLocalPosition(_localPosition);
    transform().SetLocalRotation(_localRotation);
    transform().SetLocalScale(_localScale);
}

bool BotTreyPart::IsHome() const {
    return !gameObject().activeSelf() && _parent && transform().parent() == _parent.get();
}
