#pragma once

#include "character/equipment/LegsImplant.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <array>

namespace Korvane {

class CharacterReferencesHolder;
class CharacterThirdPerson;
class CharRenderersController;

// The character's leg slot, on the player's root object. It holds the implant whose numbers
// the locomotion reads (`Implant`): the implant set in the editor until another is
// equipped, the copy placed on the skin's legs while one is fitted, and the editor's again
// once the default legs are chosen. It follows skin changes: a fitted implant is placed on
// the new skin's bones and set up again there.
class LegsController : public Component, public IImplantHolder {
public:
    // Settings key of the item identifier of the last implant equipped.
    static constexpr const char* _equipedLegs = "equipedLegs";

    // The implant in force; never a destroyed one.
    Ref<LegsImplant> Implant;
    // The skin's bones the implant copies go under (set in the editor, and taken from every
    // new skin).
    Ref<Transform> _rightLeg;
    Ref<Transform> _leftLeg;
    Ref<Transform> _hips;
    Ref<Transform> Spine;
    // The skin's renderer slots, whose leg slots a fitted implant hides.
    Ref<CharRenderersController> _renderersController;
    // Passed to the implant's Setup and Run (the character on this object when not set).
    Ref<CharacterThirdPerson> _character;
    // The copies placed by the last equip: the right (or full) one, and the left one.
    std::array<Ref<GameObject>, 2> _currentLegImplants;

    // The object holding the skin's foot-grounding IK.
    GameObject* FootGroundingObject() const { return _footGroundingObject.get(); }
    void SetFootGroundingObject(GameObject* object) { _footGroundingObject = Ref<GameObject>(object); }

    // Equips a leg implant template: the current one is disabled and its copies go, the leg
    // meshes show; then, unless the template is none, no implant or the default legs, the
    // meshes hide again, the new copies are placed, the right (or full) copy is set up and
    // becomes `Implant`, and the template's identifier is stored.
    void SetImplant(const Template* implant) override;
    // Shows the skin's leg meshes again.
    void RemoveImplants();
    // Takes the leg, spine and hip bones from a skin's references.
    void AttachFromHolder(CharacterReferencesHolder& references);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    CharacterThirdPerson* character() const { return _character.get(); }
    bool IsPlacedCopy(const LegsImplant& implant) const;
    void OnSkinChanged(CharacterReferencesHolder& references);
    Transform& PlaceUnder(const Ref<Transform>& bone);

    Ref<GameObject> _footGroundingObject;
    // The implant in force while none is fitted: the one the editor set.
    Ref<LegsImplant> _editorImplant;
    // The template of the fitted implant (none while the editor's is in force).
    const Template* _fittedTemplate = nullptr;
    Subscription _skinChanged;
};

} // namespace Korvane
