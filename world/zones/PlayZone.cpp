/*
 * Switches scene objects and legal volumes as a zone opens, closes, is entered or is left. Open
 * and Enter are latched by flags, so repeated calls do nothing until Close or Exit clears them;
 * Close and Exit apply their state on every call. PlayZoneSwitcher moves the player's current zone
 * by calling Exit and Enter, and the two small components at the end follow a zone through its
 * events.
 */
#include "world/zones/PlayZone.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool active) {
    for (const Ref<GameObject>& object : objects)
        if (object) object->SetActive(active);
}

void SetZone(const Ref<AvailableZone>& zone, bool enabled) {
    if (!zone) return;
    if (enabled) {
        zone->EnableZone();
    } else {
        zone->DisableZone();
    }
}

} // namespace

void PlayZone::Open() {
    if (_isOpened) return;
    _isOpened = true;
    Log::Info("Zone open " + gameObject().name());
    // Listeners run before the lists are applied, so a copy made by InstantiateOnOpenZone exists
    // by the time the zone's objects are switched.
    OnOpen.Invoke();
    SetAllActive(_enableOnOpen, true);
    SetZone(_enableZoneOnOpen, true);
    // Disabling comes second, so an object in both lists ends up inactive.
    SetAllActive(_disableOnOpen, false);
    SetZone(_disableZoneOnOpen, false);
    if (OnOpenPlayer) OnOpenPlayer->Play();
}

void PlayZone::Close() {
    _isOpened = false;
    SetAllActive(_disableOnOpen, true);
    Log::Info("Close zone " + gameObject().name());
    if (OnOpenPlayer) OnOpenPlayer->Reset();
    Log::Info("Close fb");
    if (OnClosePlayer) OnClosePlayer->Play();
    SetAllActive(_enableOnOpen, false);
}

void PlayZone::Enter() {
    if (_isEntered) return;
    _isEntered = true;
    OnEnter.Invoke();
    Log::Info("Enter zone " + gameObject().name());
    SetAllActive(_enableOnEnter, true);
    SetZone(_enableZoneOnEnter, true);
    SetAllActive(_disableOnEnter, false);
    SetZone(_disableZoneOnEnter, false);
    if (OnEnterPlayer) OnEnterPlayer->Play();
}

void PlayZone::Exit() {
    _isEntered = false;
    OnExit.Invoke();
    Log::Info("Exit zone " + gameObject().name());
    SetAllActive(_enableOnEnter, false);
    SetZone(_enableZoneOnEnter, false);
    // Here enabling comes second, the reverse of Enter, so an object in both lists ends up active
    // after leaving.
    SetAllActive(_disableOnEnter, true);
    SetZone(_disableZoneOnEnter, true);
    if (OnEnterPlayer) OnEnterPlayer->Reset();
}

void PlayZoneSwitcher::GoToZone(PlayZone* zone) {
    if (zone == _currentZone.get()) return;
    _currentZone = Ref<PlayZone>(zone);
    // All others are left before the new zone is entered. An object that both the old and the new
    // zone enable is switched off and on again; in the opposite order it would end up off. A null
    // zone just leaves all of them.
    for (const Ref<PlayZone>& other : _zones)
        if (other && other.get() != zone) other->Exit();
    if (zone) zone->Enter();
}

void ActiveWhileInsideZone::Awake() {
    PlayZone* zone = _zone.get();
    if (!zone) return;
    // Subscribed in Awake and not while enabled, because the object is inactive outside the zone
    // and still has to hear OnEnter.
    _onEnter =
        Subscription(zone->OnEnter, zone->OnEnter.Add(this, [this] { gameObject().SetActive(true); }), zone);
    _onExit =
        Subscription(zone->OnExit, zone->OnExit.Add(this, [this] { gameObject().SetActive(false); }), zone);
    // No event reports the state at start, so it is read once here.
    if (!zone->IsEntered()) gameObject().SetActive(false);
}

void InstantiateOnOpenZone::Awake() {
    PlayZone* zone = _zone.get();
    if (!zone) return;
    _onOpen = Subscription(zone->OnOpen, zone->OnOpen.Add(this, [this] { Spawn(); }), zone);
}

// Runs each time the zone opens, so closing and reopening makes another copy. The copy takes the
// target's pose and becomes its sibling, not its child.
void InstantiateOnOpenZone::Spawn() {
    Transform* target = _target.get();
    if (!target || !_targetTemplate) return;
    GameObject& copy = World::Current().Instantiate(*_targetTemplate, target->position(), target->rotation(),
                                                    target->parent());
    if (_activateAfterSpawn) copy.SetActive(true);
}
