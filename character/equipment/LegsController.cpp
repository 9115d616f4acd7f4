/*
 * Fits leg implants from templates onto the current skin's bones and runs the one in force at each
 * update. Start restores the stored choice and a skin change fits the same template again, both by
 * way of SetImplant. That method works in two halves: it first takes the old implant off and falls
 * back to the editor's, then places, links and sets up the new copies. A failure between the
 * halves therefore leaves the slot in a usable state.
 */
#include "character/equipment/LegsController.h"

#include "character/equipment/CharRenderersController.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/DefaultLeg.h"
#include "character/equipment/SkinEvents.h"
#include "character/equipment/TransformMirror.h"
#include "character/inventory/InventoryController.h"
#include "character/locomotion/CharacterThirdPerson.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ik/FootGrounding.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"

#include <fmt/format.h>
#include <string>

namespace Korvane {

namespace {

// The implant a template holds on its root, read without making a live copy.
LegsImplant* PrototypeImplant(const Template& implant) {
    // Null stands both for an invalid template and for a root without a LegsImplant; SetImplant
    // fits nothing in either case.
    return implant.valid() ? World::Current().Prototype(implant).GetComponent<LegsImplant>() : nullptr;
}

// The record that describes a template: the registry's, or the one its prototype carries.
AbstractItemData* RecordOf(const Template& implant, const LegsImplant& prototype) {
    // Templates are matched by address, not by content. With no registry or no match, the record
    // on the prototype is used, which may be null.
    if (InventoryController* registry = InventoryController::Instance()) {
        for (auto& [id, record] : registry->ItemsData) {
            if (record && record->ItemTemplate == &implant) return record;
        }
    }
    return prototype.Data;
}

} // namespace

void LegsController::Awake() {
    if (!_character) _character = Ref<CharacterThirdPerson>(GetComponent<CharacterThirdPerson>());
    // An implant present here that is not a placed copy came from the editor; it is remembered so
    // that SetImplant can return to it.
    if (LegsImplant* implant = Implant.get(); implant && !IsPlacedCopy(*implant)) _editorImplant = Implant;
    // A character that does not implement SkinEvents gives no subscription, and the slot then
    // keeps the bones it was given.
    if (auto* controller = dynamic_cast<SkinEvents*>(character())) {
        Event<CharacterReferencesHolder&>& changed = controller->OnSkinChanged;
        _skinChanged = Subscription(
            changed, changed.Add(this, [this](CharacterReferencesHolder& holder) { OnSkinChanged(holder); }),
            dynamic_cast<const Object*>(controller));
    }
}

void LegsController::Start() {
    if (!Prefs::HasKey(_equipedLegs)) return;
    const std::string id = Prefs::GetString(_equipedLegs);
    if (!InventoryController::IsItemAvailableS(id)) {
        Log::Info(fmt::format("{}: the stored leg implant '{}' is not available; the legs stay as they are",
                              gameObject().name(), id));
        return;
    }
    const Template* implant = InventoryController::GetItemS(id);
    // An item that holds no leg implant is passed on as null, so the editor's implant comes into
    // force without the warning SetImplant logs for a wrong template.
    SetImplant(implant && PrototypeImplant(*implant) ? implant : nullptr);
}

void LegsController::Update() {
    if (LegsImplant* implant = Implant.get()) {
        if (CharacterThirdPerson* c = character()) implant->Run(*c);
    }
}

void LegsController::OnDestroy() {
    // The handler captures this object, so it must be disconnected before the object goes.
    _skinChanged.Reset();
}

bool LegsController::IsPlacedCopy(const LegsImplant& implant) const {
    // Checking the first copy is enough, because SetImplant puts only that one into `Implant`, not
    // the left one.
    const GameObject* placed = _currentLegImplants[0].get();
    return placed && &implant.gameObject() == placed;
}

Transform& LegsController::PlaceUnder(const Ref<Transform>& bone) {
    // Before the first skin arrives there is no bone; the copy waits on the slot until the
    // skin change places it on the skin.
    Transform* t = bone.get();
    return t ? *t : transform();
}

void LegsController::SetImplant(const Template* implant) {
    if (LegsImplant* current = Implant.get()) {
        // `Implant` is public and may have been assigned since Awake; such an implant becomes the
        // new fallback. The check must come before the copies are cleared below, since it compares
        // against them.
        if (!IsPlacedCopy(*current)) _editorImplant = Implant;
        // Disable comes before the copies are destroyed, so that the implant can still give back
        // what it took from the character, such as its walk.
        current->Disable();
    }
    for (Ref<GameObject>& copy : _currentLegImplants) {
        if (GameObject* object = copy.get()) Object::Destroy(object);
        copy = nullptr;
    }
    // The locomotion reads `Implant` at every step: it never points at a copy on its way out.
    _fittedTemplate = nullptr;
    Implant = _editorImplant;
    // The leg meshes are shown even if a new implant hides them again below, so each early return
    // leaves them visible.
    RemoveImplants();

    LegsImplant* prototype = implant ? PrototypeImplant(*implant) : nullptr;
    if (implant && !prototype) {
        Log::Warning(fmt::format("{}: '{}' is no leg implant; the legs stay as the skin has them",
                                 gameObject().name(), implant->name()));
    }
    if (!prototype || dynamic_cast<DefaultLeg*>(prototype)) return;

    if (CharRenderersController* renderers = _renderersController.get()) {
        renderers->SetRendererEnabled(CharRendererElements::LegR, false);
        renderers->SetRendererEnabled(CharRendererElements::LegL, false);
    }
    AbstractItemData* record = RecordOf(*implant, *prototype);
    const bool full = prototype->IsUsingFullLegs;
    World& world = World::Current();

    // Full legs are a single copy under the hips. Otherwise this is the right leg, and a second
    // copy goes under the left one.
    GameObject& first = world.Instantiate(*implant, &PlaceUnder(full ? _hips : _rightLeg));
    _currentLegImplants[0] = Ref<GameObject>(&first);
    LegsImplant* fitted = first.GetComponent<LegsImplant>();
    fitted->Data = record;
    // The left copy gets the record and the mirroring but no Setup. Setup and Run go to the first
    // copy alone, so a pair takes over the character's walk once, not twice.
    if (!full) {
        GameObject& left = world.Instantiate(*implant, &PlaceUnder(_leftLeg));
        _currentLegImplants[1] = Ref<GameObject>(&left);
        if (auto* leftImplant = left.GetComponent<LegsImplant>()) leftImplant->Data = record;
        if (auto* mirror = left.GetComponentInChildren<TransformMirror>(true)) {
            mirror->InverseSide();
        } else {
            Log::Warning(fmt::format("{}: the leg implant '{}' has no TransformMirror; its left copy is "
                                     "not mirrored",
                                     gameObject().name(), implant->name()));
        }
    }
    // The implant is in force before its Setup runs, so a listener to OnSetup that reads the slot
    // finds the new implant there.
    Implant = Ref<LegsImplant>(fitted);
    _fittedTemplate = implant;

    if (CharacterThirdPerson* c = character()) {
        fitted->Setup(*c, *this);
    } else {
        Log::Error(fmt::format("{}: the leg slot has no character; the implant '{}' is placed but not set up",
                               gameObject().name(), implant->name()));
    }
    if (record) {
        Prefs::SetString(_equipedLegs, record->ItemId);
    } else {
        Log::Warning(fmt::format("{}: the leg implant '{}' has no item record; the equipped legs are not "
                                 "stored",
                                 gameObject().name(), implant->name()));
    }
}

void LegsController::RemoveImplants() {
    if (CharRenderersController* renderers = _renderersController.get()) {
        renderers->SetRendererEnabled(CharRendererElements::LegR, true);
        renderers->SetRendererEnabled(CharRendererElements::LegL, true);
    }
}

void LegsController::AttachFromHolder(CharacterReferencesHolder& references) {
    _rightLeg = references.RightLeg;
    _leftLeg = references.LeftLeg;
    Spine = references.Spine;
    Rigidbody* hips = references.Hips.get();
    // A skin without a hips body leaves this bone empty, and PlaceUnder then puts full legs on the
    // slot's own transform.
    _hips = Ref<Transform>(hips ? &hips->transform() : nullptr);
}

void LegsController::OnSkinChanged(CharacterReferencesHolder& references) {
    // Bones, renderers and foot grounding are all switched to the new skin before the implant is
    // fitted again, because SetImplant places the copies under these bones and hides these leg
    // meshes.
    AttachFromHolder(references);
    _renderersController = references.CharRenderersController;
    if (auto* grounding = references.GetComponentInChildren<FootGrounding>(true))
        SetFootGroundingObject(&grounding->gameObject());
    // The copies went with the old skin's bones: the fitted implant is taken off there and
    // fitted again on the new skin, so the locomotion keeps reading a live implant.
    if (const Template* fitted = _fittedTemplate) SetImplant(fitted);
}

} // namespace Korvane
