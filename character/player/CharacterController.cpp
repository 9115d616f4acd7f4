/*
 * Dresses the character and counts its control locks. Start finds the ragdoll, ties its two events
 * to one lock, then resolves the stored skin id to a template for ChangeSkin. ChangeSkin retires
 * the worn skin, instantiates the new one and stores its id, and InitSkin points the shared
 * references at the new instance before the skin events reach their listeners.
 */
#include "character/player/CharacterController.h"

#include "character/animation/CharacterAnimation.h"
#include "character/equipment/CharacterReferencesHolder.h"
#include "character/equipment/Skin.h"
#include "character/inventory/InventoryController.h"
#include "character/locomotion/ICharacterControllerChild.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "health/RagdollController.h"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace Korvane {

void CharacterController::Awake() {
    CharacterThirdPerson::Awake();
}

void CharacterController::Start() {
    // The ragdoll sits beside the character, under the same parent.
    Transform* parent = transform().parent();
    GameObject& searchRoot = parent ? parent->gameObject() : gameObject();
    if (auto* found = searchRoot.GetComponentInChildren<RagdollController>())
        _ragdollController = Ref<RagdollController>(found);
    if (RagdollController* ragdoll = ragdollController()) {
        Event<>& activate = ragdoll->OnActivate();
        Event<>& deactivate = ragdoll->OnDeactivate();
        // The callbacks capture this, so OnDestroy resets both subscriptions before the base class
        // is torn down.
        _ragdollActivate = Subscription(activate, activate.Add(this, [this] { TakeRagdollLock(); }), ragdoll);
        _ragdollDeactivate =
            Subscription(deactivate, deactivate.Add(this, [this] { ReleaseRagdollLock(); }), ragdoll);
    }

    std::string id = Prefs::GetString(_equipedSkin);
    // The default replaces an id that was never stored or whose item is not available.
    if (!Prefs::HasKey(_equipedSkin) || !InventoryController::IsItemAvailableS(id)) id = _defaultSkinId;
    // Stays null when the id has no record, no template or a template that is no skin. ChangeSkin
    // then logs it and changes nothing; the default is not tried a second time.
    const Template* skin = nullptr;
    if (AbstractItemData* record = InventoryController::GetItemDataS(id);
        record && record->ItemTemplate && IsSkin(*record->ItemTemplate))
        skin = record->ItemTemplate;
    ChangeSkin(skin);
}

void CharacterController::OnEnable() {
    _onActivate.Invoke();
}

void CharacterController::OnDisable() {
    _onDeactivate.Invoke();
}

void CharacterController::OnDestroy() {
    _ragdollActivate.Reset();
    _ragdollDeactivate.Reset();
    CharacterThirdPerson::OnDestroy();
}

void CharacterController::Activate() {
    gameObject().SetActive(true);
}

void CharacterController::Deactivate() {
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------------
// Control locks

void CharacterController::LockControl() {
    ++_controlLocks;
}

// The count is not clamped, so pair each call with a LockControl. From -1 the next lock only
// reaches 0, which still counts as controllable.
void CharacterController::UnlockControl() {
    --_controlLocks;
}

void CharacterController::TakeRagdollLock() {
    if (_ragdollLockHeld) return;
    _ragdollLockHeld = true;
    LockControl();
}

void CharacterController::ReleaseRagdollLock() {
    // A deactivation without a held lock must not lower the count, which may include locks taken
    // by others.
    if (!_ragdollLockHeld) return;
    _ragdollLockHeld = false;
    UnlockControl();
}

// ---------------------------------------------------------------------------------
// Skins

bool CharacterController::IsSkin(const Template& skin) {
    return skin.valid() && World::Current().Prototype(skin).GetComponent<Skin>() != nullptr;
}

// The registry is matched by template address, not by id; the item component on the prototype is
// the fallback. The result may be null.
AbstractItemData* CharacterController::RecordOf(const Template& skin) {
    if (InventoryController* registry = InventoryController::Instance()) {
        for (auto& [id, record] : registry->ItemsData) {
            if (record && record->ItemTemplate == &skin) return record;
        }
    }
    if (auto* item = World::Current().Prototype(skin).GetComponent<AbstractItem>()) return item->Data;
    return nullptr;
}

void CharacterController::ChangeSkin(const Template* skin) {
    if (!skin || !IsSkin(*skin)) {
        Log::Error(fmt::format("{}: ChangeSkin was given {}; the skin stays as it is", gameObject().name(),
                               skin ? fmt::format("the template '{}', which is no skin", skin->name())
                                    : std::string("no template")));
        return;
    }
    AbstractItemData* record = RecordOf(*skin);
    if (Skin* current = _currentSkin.get()) {
        // Without a record the template address decides. The same skin returns before any event is
        // raised or instance made.
        bool same = record ? record == current->Data : skin == _currentTemplate;
        if (same) return;
        current->DisableSkin();
    }
    // Listeners run between the two skins: the old one is already disabled, the new one does not
    // exist yet.
    OnBeforeSkinChange.Invoke();

    Transform* holderT = _skinHolder ? _skinHolder.get() : &transform();
    GameObject& instance = World::Current().Instantiate(*skin, holderT);
    _currentSkin = Ref<Skin>(instance.GetComponent<Skin>());
    _currentTemplate = skin;
    if (record) {
        // Stored before the holder check below, so a skin without a holder is still remembered as
        // equipped.
        Prefs::SetString(_equipedSkin, record->ItemId);
    } else {
        Log::Warning(fmt::format("{}: the skin '{}' has no item record; the equipped skin is not stored",
                                 gameObject().name(), skin->name()));
    }
    if (_currentSkin) _currentSkin->Data = record;

    auto* holder = instance.GetComponent<CharacterReferencesHolder>();
    if (!holder) {
        Log::Error(fmt::format("{}: the skin '{}' has no CharacterReferencesHolder on its root; nothing "
                               "follows it",
                               gameObject().name(), skin->name()));
        return;
    }
    // Must precede OnSkinChanged, whose listeners may read SkinT and characterAnimation().
    InitSkin(*holder);
    OnSkinChanged.Invoke(*holder);
}

void CharacterController::InitSkin(CharacterReferencesHolder& holder) {
    CharacterAnimation* animation = holder.CharacterAnimation.get();
    _characterAnimation = Ref<CharacterAnimation>(animation);
    SkinT = Ref<Transform>(animation ? &animation->transform() : &holder.transform());
    // Raised even for a skin without an animation, and before the children are set up.
    OnSkinInited.Invoke(holder);
    if (!animation) return;
    // Snapshot first: a set-up may add or remove components.
    std::vector<ICharacterControllerChild*> children;
    animation->gameObject().GetComponents<ICharacterControllerChild>(children);
    // Held as Ref so that a child removed by an earlier set-up can be skipped instead of called
    // through a dangling pointer.
    std::vector<Ref<ICharacterControllerChild>> alive(children.begin(), children.end());
    for (auto& child : alive) {
        if (child) child->SetupCharacterControllerChild(*this);
    }
}

// Does nothing when no holder is found, and does not raise OnSkinChanged.
void CharacterController::InitSkin() {
    Transform* holderT = _skinHolder ? _skinHolder.get() : &transform();
    if (auto* holder = holderT->gameObject().GetComponentInChildren<CharacterReferencesHolder>())
        InitSkin(*holder);
}

} // namespace Korvane
