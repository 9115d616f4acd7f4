/*
 * Runs build mode around a single preview of the chosen buildable, and turns key presses into
 * placing, deleting, rotating and leaving. SetObject swaps the preview and, when the mode is off,
 * enters it without the camera; EnableWIthCamera enters it with the camera. Both go through
 * SetEnabled, so OnEnable binds the keys, and OnDisable unbinds them, destroys the preview and
 * gives the character its input back. Leaving therefore only needs the component disabled.
 * OnEnable sets _isFullEnabled and OnDisable clears it, and the teardown runs only while it is
 * set.
 */
#include "world/building/BuildingTool.h"

#include "character/camera/CameraLookPoint.h"
#include "character/inventory/InventoryController.h"
#include "character/inventory/InventoryDB.h"
#include "character/player/ToggleCharacterController.h"
#include "engine/camera/PanTilt.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputAction.h"
#include "foundation/input/GameControls.h"
#include "foundation/input/InputProvider.h"
#include "interface/controls/HitButtonSettings.h"
#include "interface/inventory/InventoryPanel.h"
#include "world/building/BTS_Aim.h"
#include "world/building/BTS_Object.h"

#include <exception>
#include <fmt/format.h>

using namespace engine;

namespace Korvane::Building {

void BuildingTool::Awake() {
    _instance.KeepLast(*this);
    SetEnabled(false);
}

void BuildingTool::Show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->SetActive(shown);
}

AbstractItemData* BuildingTool::RecordOf(const Template* buildable) {
    if (!buildable || !buildable->valid()) return nullptr;
    // The record wired on the prototype wins. Only without one is the registry searched, by the
    // template's address, so an equal template at another address does not match.
    if (auto* item = World::Current().Prototype(*buildable).GetComponent<AbstractItem>(); item && item->Data)
        return item->Data;
    if (InventoryController* registry = InventoryController::Instance())
        for (auto& [id, record] : registry->ItemsData)
            if (record && record->ItemTemplate == buildable) return record;
    return nullptr;
}

void BuildingTool::EnableWIthCamera() {
    if (Transform* characterCamera = ToggleCharacterController::GetCharacterCameraT()) {
        // The build camera starts from the character camera's position and angles, so the view
        // does not jump on entry.
        if (GameObject* camera = _camera.get()) camera->transform().SetPosition(characterCamera->position());
        if (PanTilt* panTilt = _cameraPanTilt.get()) {
            const Vector3 euler = characterCamera->eulerAngles();
            // Euler angles run from 0 to 360, while the axes get the signed equivalent: 350
            // becomes -10, and 90 stays 90.
            panTilt->panAxis.value = Mathf::DeltaAngle(0, euler.y);
            panTilt->tiltAxis.value = Mathf::DeltaAngle(0, euler.x);
        }
    }
    Show(_camera, true);
    SetEnabled(true);
    // Set after SetEnabled and without testing the current mode, so a call made while the mode
    // runs without the camera still switches it over.
    IsMagnetEnabled = true;
    if (ToggleCharacterController* toggle = ToggleCharacterController::Instance())
        toggle->DisableCharacterInput();
    if (UI::InventoryPanel* picker = _inventoryPanel.get()) {
        picker->gameObject().SetActive(true);
        if (InventoryDB* props = _propsDB.get()) picker->ShowGroup(*props);
    }
    Show(_magnetsButton, true);
    _isEnabledWithCamera = true;
}

void BuildingTool::EnableWithoutCamera() {
    // Keeps a running camera mode from being turned into the one without snapping.
    if (_isFullEnabled) return;
    SetEnabled(true);
    IsMagnetEnabled = false;
    if (HitButtonSettings* hit = HitButtonSettings::GetInstanceWithCheck()) hit->DisableAdditionalButton();
    Show(_magnetsButton, false);
    _isEnabledWithCamera = false;
}

void BuildingTool::OnEnable() {
    Bind();
    Show(_canvas, true);
    if (!_currentObject) {
        Show(_buildingButton, false);
        Show(_rotationButton, false);
    }
    _isFullEnabled = true;
}

void BuildingTool::OnDisable() {
    Show(_camera, false);
    Show(_canvas, false);
    // The camera and canvas are hidden before this test, so they go off even when there is no mode
    // to tear down.
    if (!_isFullEnabled) return;
    Unbind();
    DestroyPreview();
    if (ToggleCharacterController* toggle = ToggleCharacterController::Instance())
        toggle->EnableCharacterInput();
    _isFullEnabled = false;
}

void BuildingTool::Bind() {
    // Drops earlier handlers first, so binding twice cannot make one key press act twice.
    Unbind();
    try {
        _controls = &InputProvider::GameControls();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Build mode runs without its keys: {}", e.what()));
        // Null controls make Update skip rotation and Unbind skip the removals; the preview and
        // the buttons go on working.
        _controls = nullptr;
        return;
    }
    auto player = _controls->Player();
    _build = player.Build().performed.Add(this, [this](InputAction::CallbackContext&) { Build(); });
    _destroy = player.Destroy().performed.Add(this, [this](InputAction::CallbackContext&) { Destroy(); });
    _gridToggle =
        player.GridToggle().performed.Add(this, [this](InputAction::CallbackContext&) { ToggleGrid(); });
    _exitMode = player.ExitMode().performed.Add(this, [this](InputAction::CallbackContext&) { Exit(); });
}

// The order of the tests matters: HasGameControls comes before GameControls, whose failure Bind
// has to catch, and disposed() is called only once the stored pointer is known to be the current
// controls.
void BuildingTool::Unbind() {
    // The shared controls may have been dropped with the world already.
    if (_controls && InputProvider::HasGameControls() && &InputProvider::GameControls() == _controls &&
        !_controls->disposed()) {
        auto player = _controls->Player();
        player.Build().performed.Remove(_build);
        player.Destroy().performed.Remove(_destroy);
        player.GridToggle().performed.Remove(_gridToggle);
        player.ExitMode().performed.Remove(_exitMode);
    }
    _controls = nullptr;
    _build = _destroy = _gridToggle = _exitMode = Connection{};
}

void BuildingTool::DestroyPreview() {
    if (BTS_Object* preview = _currentPreviewObject.get()) Object::Destroy(preview->gameObject());
    // Cleared at once, so no later call reaches the old preview, whenever its destruction takes
    // effect.
    _currentPreviewObject = Ref<BTS_Object>();
}

void BuildingTool::SetObject(const Template* buildable) {
    // Both records are resolved before _currentObject is overwritten, since the old template is
    // the only way to the record to deselect.
    AbstractItemData* previous = RecordOf(_currentObject);
    AbstractItemData* next = RecordOf(buildable);
    // Choosing the same record again keeps it selected: its Select already ran without an event.
    if (_currentObject && previous && previous != next) previous->Deselect();
    _currentObject = buildable;
    DestroyPreview();

    BTS_Object* preview = nullptr;
    if (buildable && buildable->valid() &&
        World::Current().Prototype(*buildable).GetComponent<BTS_Object>()) {
        // Built under a switched-off holder and marked before it wakes, so that what it
        // carries (a bot's brain) starts as a preview, never as a live one.
        GameObject& holder = GameObject::Create("BuildPreviewHolder");
        holder.SetActive(false);
        GameObject& copy = World::Current().Instantiate(*buildable, transform().position(),
                                                        Quaternion::identity, &holder.transform());
        preview = copy.GetComponent<BTS_Object>();
        // The prototype was checked for this component above, so the copy has it too.
        preview->MarkAsPreview();
        preview->Data = next;
        // Leaving the inactive holder is what lets the copy wake, so the mark and the record must
        // be set before this. The holder is destroyed only afterwards, or the copy would go with
        // it.
        copy.transform().SetParent(nullptr);
        Object::Destroy(holder);
        _currentPreviewObject = Ref<BTS_Object>(preview);
        preview->Preview(aim.get(), buildable);
    }
    Show(_buildingButton, preview != nullptr);
    Show(_rotationButton, preview != nullptr);
    // Nothing to build (a record without a buildable) does not start the mode.
    if (preview && !enabled()) EnableWithoutCamera();
}

void BuildingTool::Exit() {
    SetEnabled(false);
}

void BuildingTool::Build() {
    if (!enabled()) return;
    BTS_Object* preview = _currentPreviewObject.get();
    if (!preview) return;
    // A null result means there was no valid template, and then no build event is sent.
    if (Transform* placed = preview->Build()) OnBuild->Invoke(placed);
}

void BuildingTool::Destroy() {
    if (!enabled()) return;
    Collider* target = CameraLookPoint::LookAtCollider->get();
    if (!target) return;
    // The collider hit may sit on a child, so the buildable is searched for up the hierarchy.
    if (BTS_Object* buildable = target->gameObject().GetComponentInParent<BTS_Object>()) buildable->Destroy();
}

void BuildingTool::ToggleGrid() {
    // Without the camera, snapping stays off and the key does nothing.
    if (_isEnabledWithCamera) IsMagnetEnabled = !IsMagnetEnabled;
}

void BuildingTool::Rotate(float horizontal, float vertical) {
    Transform* preview = _currentPreviewObject ? &_currentPreviewObject->transform() : nullptr;
    if (!preview) return;
    // Only full deflection counts: 0.7 does nothing, 1 turns by 45 degrees, and eight steps make a
    // full circle. The axes are the piece's own, and a vertical step in the same call uses the
    // right axis as the horizontal step left it.
    if (horizontal >= 1 || horizontal <= -1) {
        preview->Rotate(preview->up(), horizontal >= 1 ? kRotationStep : -kRotationStep, Space::World);
        rotationCooldown = kRotationCooldown;
    }
    if (vertical >= 1 || vertical <= -1) {
        preview->Rotate(preview->right(), vertical >= 1 ? kRotationStep : -kRotationStep, Space::World);
        rotationCooldown = kRotationCooldown;
    }
}

void BuildingTool::Update() {
    // The cooldown spaces out the steps while an axis is held. At 0.15 s a frame, 0.2 falls to
    // 0.05, then to -0.1, and the third frame may turn again.
    if (rotationCooldown > 0) {
        rotationCooldown -= Time::deltaTime();
    } else if (_controls && !_controls->disposed()) {
        auto player = _controls->Player();
        Rotate(player.BuildRotation().ReadValue<float>(), player.BuildRotationVertical().ReadValue<float>());
    }
    Collider* looked = CameraLookPoint::LookAtCollider->get();
    Show(_destroyButton, looked && looked->gameObject().GetComponentInParent<BTS_Object>());
}

} // namespace Korvane::Building
