#pragma once

#include "character/equipment/SkinEvents.h"
#include "character/inventory/ItemWearers.h"
#include "character/locomotion/CharacterThirdPerson.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "foundation/objects/Signals.h"

namespace Korvane {

class CharacterAnimation;
class CharacterReferencesHolder;
class Skin;

// The player's root component: the locomotion controller plus the swappable skin, the skin
// events through which every skin-dependent component re-attaches, and the count of control
// locks held while the character lies ragdolled.
class CharacterController : public CharacterThirdPerson,
                            public SkinEvents,
                            public ISkinWearer,
                            public IActivatableDeactivatable {
public:
    // Settings key of the equipped skin, and the skin used when none usable is stored.
    static constexpr const char* _equipedSkin = "equipedSkin";
    static constexpr const char* _defaultSkinId = "default";

    // Parent of the skin instance.
    Ref<Transform> _skinHolder;

    Skin* currentSkin() const { return _currentSkin.get(); }
    CharacterAnimation* characterAnimation() const { return _characterAnimation.get(); }

    // Makes a copy of the skin template under the skin holder and hands it to everything that
    // follows the skin. A template that is missing or is no skin is logged and ignored; the
    // skin already worn is kept.
    void ChangeSkin(const Template* skin) override;
    // The set-up steps of a skin change for a skin already in place.
    void InitSkin(CharacterReferencesHolder& holder);
    // The same with the first holder found under the skin holder.
    void InitSkin();

    // Control locks: the character is controllable while none is held.
    void LockControl();
    void UnlockControl();
    bool IsControllable() const { return _controlLocks <= 0; }
    int controlLocks() const { return _controlLocks; }

    // Switches the character's object on or off; OnActivate and OnDeactivate follow.
    void Activate() override;
    void Deactivate() override;
    Event<>& OnActivate() override { return _onActivate; }
    Event<>& OnDeactivate() override { return _onDeactivate; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The ragdoll holds at most one lock: a restart during its staged stop raises its
    // activation again without a deactivation in between.
    void TakeRagdollLock();
    void ReleaseRagdollLock();
    // The record that describes a template (the registry's, or the one its copy carries).
    static AbstractItemData* RecordOf(const Template& skin);
    static bool IsSkin(const Template& skin);

    Ref<CharacterAnimation> _characterAnimation;
    Ref<Skin> _currentSkin;
    const Template* _currentTemplate = nullptr;
    int _controlLocks = 0;
    bool _ragdollLockHeld = false;
    Event<> _onActivate;
    Event<> _onDeactivate;
    Subscription _ragdollActivate;
    Subscription _ragdollDeactivate;
};

} // namespace Korvane
