/*
 * Loads an input action asset and resolves the "Player" map and its named actions once, at
 * construction, so that later access is an array lookup instead of a search by name. The asset
 * owns the map and the actions; the wrapper keeps plain pointers to them, which Dispose clears
 * together with the asset. The PlayerActions accessors go back through the wrapper to those
 * pointers, and a null one there means disposed and throws.
 */
#include "foundation/input/GameControls.h"

#include "engine/platform/Paths.h"

#include <fmt/format.h>
#include <stdexcept>

namespace Korvane {
using namespace engine;

// The order must match the Slot enum, because the constructor stores the action found under name i
// in slot i: "Fly" at index 2 is what kFly returns. Two swapped names would still load, but each
// accessor would hand out the other's action.
const char* const GameControls::kActionNames[kActionCount] = {"Move",
                                                              "Jump",
                                                              "Fly",
                                                              "Hit",
                                                              "AltHit",
                                                              "Position",
                                                              "Click",
                                                              "SecondaryClick",
                                                              "Scroll",
                                                              "Mouse",
                                                              "ViewToggle",
                                                              "Build",
                                                              "Destroy",
                                                              "Ultimate",
                                                              "Ragdoll",
                                                              "BuildRotation",
                                                              "BuildRotationVertical",
                                                              "GridToggle",
                                                              "ExitMode"};

GameControls::GameControls() : GameControls(Paths::ResourcesPath() / kAssetFile) {}

GameControls::GameControls(const std::filesystem::path& assetFile)
    : _asset(InputActionAsset::LoadFromFile(assetFile)) {
    // Passing true makes a failed lookup throw, so a finished constructor leaves no null map or
    // action; from then on null can stand for disposed.
    _player = _asset->FindActionMap("Player", true);
    for (int i = 0; i < kActionCount; ++i)
        _actions[i] = _player->FindAction(kActionNames[i], true);
}

GameControls::~GameControls() = default;

InputActionAsset& GameControls::asset() const {
    if (!_asset) throw std::logic_error("GameControls was disposed");
    return *_asset;
}

void GameControls::Enable() {
    asset().Enable();
}

void GameControls::Disable() {
    asset().Disable();
}

// Tests _asset directly instead of calling asset(), so a disposed object answers false here,
// whereas PlayerActions::enabled goes through Get and throws.
bool GameControls::enabled() const {
    return _asset && _asset->enabled();
}

// The map and action pointers lead into the asset, so they are cleared with it; otherwise the null
// checks in Action and Get would pass on dangling pointers. References handed out earlier become
// invalid. A second call changes nothing.
void GameControls::Dispose() {
    _asset.reset();
    _player = nullptr;
    for (auto& action : _actions)
        action = nullptr;
}

InputAction& GameControls::Action(Slot slot) const {
    if (!_actions[slot]) throw std::logic_error("GameControls was disposed");
    return *_actions[slot];
}

// The caller's index is a cache in which a negative value means not found yet. If "Touch" is the
// second scheme, the first call stores 1 and later calls skip the search; a failed search stays
// negative and is repeated next time.
const InputControlScheme& GameControls::Scheme(const char* name, int& index) const {
    if (index < 0) index = asset().FindControlSchemeIndex(name);
    if (index < 0) {
        throw InputAssetError(
            fmt::format("Cannot find control scheme '{}' in input action asset '{}'", name, asset().name()));
    }
    return asset().controlSchemes()[index];
}

const InputControlScheme& GameControls::KMScheme() const {
    return Scheme("KM", _kmSchemeIndex);
}
const InputControlScheme& GameControls::TouchScheme() const {
    return Scheme("Touch", _touchSchemeIndex);
}

// Reads through the wrapper pointer, so a PlayerActions must not outlive the GameControls it came
// from.
InputActionMap& GameControls::PlayerActions::Get() const {
    if (!_wrapper->_player) throw std::logic_error("GameControls was disposed");
    return *_wrapper->_player;
}

InputAction& GameControls::PlayerActions::Move() const {
    return _wrapper->Action(kMove);
}
InputAction& GameControls::PlayerActions::Jump() const {
    return _wrapper->Action(kJump);
}
InputAction& GameControls::PlayerActions::Fly() const {
    return _wrapper->Action(kFly);
}
InputAction& GameControls::PlayerActions::Hit() const {
    return _wrapper->Action(kHit);
}
InputAction& GameControls::PlayerActions::AltHit() const {
    return _wrapper->Action(kAltHit);
}
InputAction& GameControls::PlayerActions::Position() const {
    return _wrapper->Action(kPosition);
}
InputAction& GameControls::PlayerActions::Click() const {
    return _wrapper->Action(kClick);
}
InputAction& GameControls::PlayerActions::SecondaryClick() const {
    return _wrapper->Action(kSecondaryClick);
}
InputAction& GameControls::PlayerActions::Scroll() const {
    return _wrapper->Action(kScroll);
}
InputAction& GameControls::PlayerActions::Mouse() const {
    return _wrapper->Action(kMouse);
}
InputAction& GameControls::PlayerActions::ViewToggle() const {
    return _wrapper->Action(kViewToggle);
}
InputAction& GameControls::PlayerActions::Build() const {
    return _wrapper->Action(kBuild);
}
InputAction& GameControls::PlayerActions::Destroy() const {
    return _wrapper->Action(kDestroy);
}
InputAction& GameControls::PlayerActions::Ultimate() const {
    return _wrapper->Action(kUltimate);
}
InputAction& GameControls::PlayerActions::Ragdoll() const {
    return _wrapper->Action(kRagdoll);
}
InputAction& GameControls::PlayerActions::BuildRotation() const {
    return _wrapper->Action(kBuildRotation);
}
InputAction& GameControls::PlayerActions::BuildRotationVertical() const {
    return _wrapper->Action(kBuildRotationVertical);
}
InputAction& GameControls::PlayerActions::GridToggle() const {
    return _wrapper->Action(kGridToggle);
}
// Last slot before kActionCount: a new action needs its enum entry ahead of that count, its name
// at the same position in kActionNames, and an accessor like this one.
InputAction& GameControls::PlayerActions::ExitMode() const {
    return _wrapper->Action(kExitMode);
}

} // namespace Korvane
