#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "world/building/BTS_Controller.h"

namespace engine {
class GameObject;
class PanTilt;
} // namespace engine

namespace Korvane {
class GameControls;
class InventoryDB;
class AbstractItemData;
namespace UI {
class InventoryPanel;
}
} // namespace Korvane

namespace Korvane::Building {

class BTS_Aim;
class BTS_Object;

// Build mode: the preview of the chosen buildable at the build aim point, its turning,
// placing copies and deleting the buildable under the crosshair. Off (disabled), modeless
// (entered by choosing a buildable: the character keeps its camera and control, snapping is
// off) or camera mode (entered by the build button: the build camera takes over, the
// picker's props group opens, snapping is on).
class BuildingTool final : public BTS_Controller {
public:
    static constexpr float kRotationStep = 45;
    static constexpr float kRotationCooldown = 0.2f;

    // Scene wiring.
    engine::Ref<BTS_Aim> aim;
    engine::Ref<engine::GameObject> _camera;
    engine::Ref<engine::PanTilt> _cameraPanTilt;
    engine::Ref<engine::GameObject> _canvas;
    engine::Ref<engine::GameObject> _buildingButton, _rotationButton, _magnetsButton, _destroyButton;
    engine::Ref<UI::InventoryPanel> _inventoryPanel;
    engine::Ref<InventoryDB> _propsDB;

    float rotationCooldown = 0;

    void EnableWIthCamera() override;
    void SetObject(const engine::Template* buildable) override;
    void Exit() override;

    void Build();
    void Destroy();
    void ToggleGrid();
    // One frame's rotation step with the two axis values.
    void Rotate(float horizontal, float vertical);

    BTS_Object* currentPreviewObject() const { return _currentPreviewObject.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EnableWithoutCamera();
    void Bind();
    void Unbind();
    void DestroyPreview();
    static void Show(const engine::Ref<engine::GameObject>& object, bool shown);
    static AbstractItemData* RecordOf(const engine::Template* buildable);

    engine::Ref<BTS_Object> _currentPreviewObject;
    GameControls* _controls = nullptr;
    engine::Connection _build, _destroy, _gridToggle, _exitMode;
};

} // namespace Korvane::Building
